#include "OutputFile.h"

#include "EReportError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace report {

namespace {

bool StartsWith(const QString &path, const QByteArray &magic)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(magic.size()) == magic;
}

QString Shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

bool TOutputFile::IsDatabaseFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    // The engine's own marks: the database header, the write-ahead log's two magic numbers and the
    // rollback journal's.
    static const QByteArray marks[] = {
        QByteArray("SQLite format 3", 16),
        QByteArray::fromHex("377f0682"),
        QByteArray::fromHex("377f0683"),
        QByteArray::fromHex("d9d505f920a163d7"),
    };
    for (const QByteArray &mark : marks) {
        if (StartsWith(path, mark)) {
            return true;
        }
    }
    // The shared-memory file has no mark of its own: it goes with the database beside it.
    if (path.endsWith(QLatin1String("-shm"))) {
        return StartsWith(path.chopped(4), marks[0]);
    }
    return false;
}

QString TOutputFile::Problem(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        return QStringLiteral("«%1» — не обычный файл (папка, канал или устройство), документ туда не записывается. "
                              "Укажите обычный файл.")
            .arg(Shown(path));
    }
    if (IsDatabaseFile(path)) {
        return QStringLiteral("«%1» — файл базы данных, документ поверх него не записывается. Укажите другое имя "
                              "файла.")
            .arg(Shown(path));
    }
    return QString();
}

void TOutputFile::Write(const QString &path, const QByteArray &bytes)
{
    const QString refused = Problem(path);
    if (!refused.isEmpty()) {
        throw EReportError(refused);
    }
    QSaveFile file(path);
    // Never straight into the named file: a failed write would leave half a document under it.
    file.setDirectWriteFallback(false);
    bool written = false;
    if (file.open(QIODevice::WriteOnly)) {
        // The buffered part is written at the flush; the commit would not report its failure.
        if (file.write(bytes) == bytes.size() && file.flush()) {
            written = file.commit();
        } else {
            file.cancelWriting();
        }
    }
    if (!written) {
        const QString failure = file.errorString();
        if (file.isOpen()) {
            file.commit(); // after the cancel: takes the temporary file away
        }
        QString text = QStringLiteral("Не удалось записать файл «%1»: на диске нет места или нет прав на запись в "
                                      "папку. Файл не изменён.")
                           .arg(Shown(path));
        // The system's own words, when it has any to add.
        if (!failure.isEmpty() && failure != QLatin1String("Unknown error")) {
            text += QStringLiteral("\r\nПодробности: ") + failure;
        }
        throw EReportError(text);
    }
}

} // namespace report
