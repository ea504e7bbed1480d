#pragma once

namespace quorvan {

// What a schema step asks of the database it runs on, the same on a file and on a server.
class TSchemaTarget {
public:
    virtual ~TSchemaTarget() = default;
    virtual bool IsServer() const = 0;
    // One or more statements as the engine's own script runner takes them.
    virtual void Exec(const char *sql) = 0;
    virtual bool HasTable(const char *table) = 0;
    virtual bool HasColumn(const char *table, const char *column) = 0;
};

} // namespace quorvan
