#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <climits>
#include <cstring>
#include <sqlite3.h>

namespace quorvan {

QString NotRegularFileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isFile()) {
        return QString();
    }
    return QStringLiteral("«%1» — не обычный файл (папка, канал или устройство), программа его не открывает.\r\n"
                          "Укажите обычный файл.")
        .arg(QDir::toNativeSeparators(path));
}

QString PathTooLongProblem(const QString &path)
{
#ifdef Q_OS_WIN
    constexpr int maxPath = 260;
    constexpr int maxName = 255;
    const int pathLength = static_cast<int>(path.size());
#else
    constexpr int maxPath = PATH_MAX;
    constexpr int maxName = NAME_MAX;
    const int pathLength = static_cast<int>(QFile::encodeName(path).size());
#endif
    if (pathLength >= maxPath) {
        return QStringLiteral("Путь к файлу слишком длинный (%1 символов; система допускает не больше %2). Укажите "
                              "файл с более коротким путём.")
            .arg(QString::number(path.size()), QString::number(maxPath - 1));
    }
    for (const QString &part : QDir::fromNativeSeparators(path).split(QLatin1Char('/'))) {
#ifdef Q_OS_WIN
        const int partLength = static_cast<int>(part.size());
#else
        const int partLength = static_cast<int>(QFile::encodeName(part).size());
#endif
        if (partLength > maxName) {
            return QStringLiteral(
                       "Имя папки или файла в пути слишком длинное (%1 символов; система допускает не больше "
                       "%2): «%3…». Укажите файл с более коротким путём.")
                .arg(QString::number(part.size()), QString::number(maxName), part.left(40));
        }
    }
    return QString();
}

QString FileFailureReason(const QFileDevice &file)
{
    QString reason;
    switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        reason = QStringLiteral("файла или папки нет, это не файл либо нет прав доступа");
        break;
    case QFileDevice::ReadError:
        reason = QStringLiteral("файл не читается");
        break;
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
    case QFileDevice::ResizeError:
        reason = QStringLiteral("на диске нет места или нет прав на запись");
        break;
    default:
        reason = QStringLiteral("ошибка работы с файлом");
        break;
    }
    const QString detail = file.errorString();
    if (detail.isEmpty() || detail == QLatin1String("Unknown error")) {
        return reason + u'.';
    }
    return reason + QStringLiteral(".\r\nПодробности: ") + detail;
}

QString DatabasePathTooLongProblem(const QString &path)
{
    const QString problem = PathTooLongProblem(path);
    if (!problem.isEmpty() || path.isEmpty()) {
        return problem;
    }
    // The engine makes the path absolute and names its journal by adding "-journal" (the longest
    // of its companions' endings) to it; all of it must fit in its longest name.
    const sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    const int maxBytes = (vfs ? vfs->mxPathname : 512) - int(std::strlen("-journal"));
    const int bytes = int(QFileInfo(path).absoluteFilePath().toUtf8().size());
    if (bytes > maxBytes) {
        return QStringLiteral("Путь к файлу слишком длинный (%1 байт в полной записи; база данных допускает не "
                              "больше %2). Укажите файл с более коротким путём.")
            .arg(QString::number(bytes), QString::number(maxBytes));
    }
    return QString();
}

} // namespace quorvan
