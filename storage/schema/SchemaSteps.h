#pragma once

#include <vector>

namespace quorvan {

class TSchemaTarget;

// One step of the schema, the same step on both engines: what it makes on a file and on a server.
// A database records the last step it has, and opening it runs the ones after (see SchemaUpgrade.h).
// Steps are only ever added at the end; a shipped step is never changed, since databases already
// have it.
struct TSchemaStep {
    int Number;
    const char *File;
    const char *Server;
    // A database kept before steps were recorded may have what the step makes, in this or an older
    // shape; for it alone the step asks first whether it is needed (a later column it already has)
    // and mends the older shape before the step runs. A database with a step record never asks.
    bool (*NeededBeforeRecord)(TSchemaTarget &) = nullptr;
    void (*MendBeforeRecord)(TSchemaTarget &) = nullptr;
};

// Every step in order; the first makes the office's own tables (the two base scripts).
const std::vector<TSchemaStep> &SchemaSteps();
// The number of the last step this build knows.
int LatestSchemaStep();

} // namespace quorvan
