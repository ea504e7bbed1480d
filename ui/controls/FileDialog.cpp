/*
 * Opens Qt's file and folder choosers, or answers in their place with a name left by
 * setNextFileName. Each chooser asks takeNext first, which hands out the waiting name once and
 * records the initial path of that call; a window opens only when no name is waiting.
 */
#include "FileDialog.h"

#include <QFileDialog>
#include <QStringList>
#include <optional>

namespace quorvan {

namespace {
// An optional, because an empty string is itself an answer (Cancel) and must differ from having
// none waiting.
std::optional<QString> &nextFileName()
{
    static std::optional<QString> name;
    return name;
}
QString &lastInitial()
{
    static QString name;
    return name;
}
} // namespace

QString ConvertFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Parts are read in pairs of description and patterns, and a last part without a partner is
    // dropped: "БД|*.db;*.bak|Все" has three parts and gives only "БД (*.db *.bak)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        entries << parts[i] + QStringLiteral(" (") + patterns + u')';
    }
    return entries.join(QStringLiteral(";;"));
}

bool FileDialog::takeNext(const QString &initial, QString &answer)
{
    if (!nextFileName()) {
        return false;
    }
    answer = *nextFileName();
    nextFileName().reset();
    lastInitial() = initial;
    return true;
}

QString FileDialog::GetOpenFileName(QWidget *parent, const QString &caption, const QString &initial,
                                    const QString &filter)
{
    QString answer;
    if (takeNext(initial, answer)) {
        return answer;
    }
    return QFileDialog::getOpenFileName(parent, caption, initial, ConvertFileFilter(filter));
}

QString FileDialog::GetSaveFileName(QWidget *parent, const QString &caption, const QString &initial,
                                    const QString &filter)
{
    QString answer;
    if (takeNext(initial, answer)) {
        return answer;
    }
    return QFileDialog::getSaveFileName(parent, caption, initial, ConvertFileFilter(filter));
}

QString FileDialog::GetExistingDirectory(QWidget *parent, const QString &caption, const QString &initial)
{
    QString answer;
    if (takeNext(initial, answer)) {
        return answer;
    }
    return QFileDialog::getExistingDirectory(parent, caption, initial);
}

void FileDialog::setNextFileName(const QString &fileName)
{
    nextFileName() = fileName;
}

QString FileDialog::lastInitialFileName()
{
    return lastInitial();
}

} // namespace quorvan
