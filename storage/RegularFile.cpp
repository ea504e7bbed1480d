#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <climits>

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

} // namespace quorvan
