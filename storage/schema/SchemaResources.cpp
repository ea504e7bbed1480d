/*
 * Hands out schema scripts as C strings that stay valid for the whole run, either full text or the
 * first step's.
 */
#include "SchemaResources.h"

#include "SchemaSteps.h"
#include "SchemaUpgrade.h"

namespace quorvan {

const char *SchemaScript()
{
    return NewFileSchema().c_str();
}

const char *ServerSchemaScript()
{
    return NewServerSchema().c_str();
}

const char *BaseSchemaScript()
{
    return SchemaSteps().front().File;
}

const char *BaseServerSchemaScript()
{
    return SchemaSteps().front().Server;
}

} // namespace quorvan
