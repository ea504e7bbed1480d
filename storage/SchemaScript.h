#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace SQLite {
class Database;
}

namespace quorvan {

class TConnection;

// The script that makes an empty database of the current version.
const char *SchemaScript();
// The same for a database server.
const char *ServerSchemaScript();
// Creates a new database file from the script; refuses to touch an existing file. A server's
// connection text makes a new server database the same way; an existing one that is not empty is
// refused too.
void CreateEmptyDatabase(const QString &fileName);
// A server database with the file's code page and order but no tables (a restore fills it); false
// when it was there already, empty. Refuses one that is not empty.
bool CreateBareServerDatabase(const QString &target);
void DropServerDatabase(const QString &target);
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
