/*
 * Settles the final name of a new database file and has CreateEmptyDatabase make it there.
 */
#include "DatabaseFiles.h"

#include "SchemaScript.h"

#include <QFileInfo>

namespace quorvan {

QString CreateDatabaseFile(const QString &chosen)
{
    QString fileName = chosen;
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += QStringLiteral(".s3db");
    }
    CreateEmptyDatabase(fileName);
    return fileName;
}

} // namespace quorvan
