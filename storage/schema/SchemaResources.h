#pragma once

namespace quorvan {

// The script that makes an empty database of the current version: every schema step, compiled in.
const char *SchemaScript();
// The same for a database server.
const char *ServerSchemaScript();
// The first step alone: the office's own tables, indexes and triggers, on a file and on a server.
const char *BaseSchemaScript();
const char *BaseServerSchemaScript();

} // namespace quorvan
