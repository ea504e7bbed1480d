#pragma once

#include <QString>
#include <string>

namespace SQLite {
class Database;
}

namespace quorvan {

class TConnection;
class TPgConnection;

// The whole schema of a new database, every step and the record of the last one, as one script.
const std::string &NewFileSchema();
const std::string &NewServerSchema();

// The last step the database has: 0 for a database of ours kept by a build before steps were
// recorded.
int RecordedSchemaStep(TConnection &connection);

// Brings an open database up to this build's last step: the missing steps run in one transaction
// that holds the write lock, so a second workstation opening the same old database waits and then
// finds it done. A database of a later build (a step record beyond ours) is refused with both
// versions named. A file the engine opened for reading only is left as it is. Called once on
// opening, after the version row was found to be ours.
void BringSchemaUpToDate(TConnection &connection);

// The message for a database that a later build has brought further than this one knows.
QString LaterSchemaMessage(int found);

} // namespace quorvan
