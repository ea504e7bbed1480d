/*
 * Builds the path of a per-user file from a base folder, the non-empty ones of CompanyName,
 * ProductName and Version, and JustFileName. GetFileName relies on the virtual GetFolder, which
 * TFileNameComposer in turn builds on GetBaseFolder.
 */
#include "FileNameComposer.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace quorvan {

QString IncludeTrailingPathDelimiter(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\')) {
        return folder;
    }
    return folder + u'/';
}

QString TCustomFileNameComposer::GetFileName() const
{
    return IncludeTrailingPathDelimiter(GetFolder()) + JustFileName;
}

QString TFileNameComposer::GetFolder() const
{
    QString folder = GetBaseFolder();
    if (folder.isEmpty()) {
        folder = QCoreApplication::applicationDirPath();
    }
    folder = IncludeTrailingPathDelimiter(QDir::fromNativeSeparators(folder));
    for (const QString &part : {CompanyName, ProductName, Version}) {
        // An empty part is skipped, as it would leave a double slash: base "/b" with only
        // ProductName "P" gives "/b/P/".
        if (!part.isEmpty()) {
            folder += part + u'/';
        }
    }
    return folder;
}

QString TApplicationDataFileNameComposer::GetBaseFolder() const
{
    const QString appData = qEnvironmentVariable("APPDATA");
    if (!appData.isEmpty()) {
        return appData;
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace quorvan
