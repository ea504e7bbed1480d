#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace quorvan
