#pragma once

#include <QString>

namespace quorvan {

// The script that makes an empty database of the current version.
const char *SchemaScript();
// The same for a database server.
const char *ServerSchemaScript();
// Creates a new database file from the script; refuses to touch an existing file.
void CreateEmptyDatabase(const QString &fileName);

} // namespace quorvan
