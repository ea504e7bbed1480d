#pragma once

#include <QStringList>
#include <string>

namespace SQLite {
class Database;
}

namespace quorvan {

class TConnection;

// The statements that bring a server database of the given revision up to the current one.
std::string ServerSchemaUpgrade(int revision);
// Brings the open server database up to the current revision, in the caller's transaction (which
// holds the exclusive write lock); a current one is left alone.
void UpgradeServerSchema(TConnection &connection);
// Brings a file made by an earlier build of the same version up to the script: the tables,
// indexes and triggers it lacks are added and an index or trigger whose definition changed is
// made again; no row changes. Runs in the caller's transaction. Returns the names it made, so
// the caller can tell a file that had them from one that just got them. A file that is not ours
// (without the program's main tables) is left alone.
QStringList AddMissingSchemaObjects(SQLite::Database &db);

} // namespace quorvan
