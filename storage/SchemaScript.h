#pragma once

#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
}

namespace quorvan {

// The script that makes an empty database of the current version.
const char *SchemaScript();
// Creates a new database file from the script; refuses to touch an existing file.
void CreateEmptyDatabase(const QString &fileName);
// Brings a file made by an earlier build of the same version up to the script: the tables,
// indexes and triggers it lacks are added and an index or trigger whose definition changed is
// made again; no row changes. Runs in the caller's transaction. Returns the names it made, so
// the caller can tell a file that had them from one that just got them. A file that is not ours
// (without the program's main tables) is left alone.
QStringList AddMissingSchemaObjects(SQLite::Database &db);

} // namespace quorvan
