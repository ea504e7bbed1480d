#pragma once

#include <QString>

namespace quorvan {

// The points where the layers above the facade meet the engine's language: each connection
// answers them for the engine it speaks to, so no caller asks which engine it is.
class TEngineDialect {
public:
    virtual ~TEngineDialect() = default;
    // True for a database server, false for a database file.
    virtual bool IsServer() const = 0;
};

} // namespace quorvan
