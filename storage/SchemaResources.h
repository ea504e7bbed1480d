#pragma once

namespace quorvan {

// The script that makes an empty database of the current version, compiled in.
const char *SchemaScript();
// The same for a database server.
const char *ServerSchemaScript();

} // namespace quorvan
