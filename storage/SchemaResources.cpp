#include "SchemaResources.h"

#include "StorageErrors.h"

#include <QByteArray>
#include <QFile>

namespace quorvan {

namespace {

// The scripts are compiled in as resources, so a new database can be made without looking for
// files beside the program.
QByteArray readScript(const QString &name)
{
    QFile file(QStringLiteral(":/storage/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(
            QStringLiteral("В программе нет сценария схемы базы данных \"%1\": сборка повреждена.").arg(name));
    }
    return file.readAll();
}

} // namespace

const char *SchemaScript()
{
    static const QByteArray script = readScript(QStringLiteral("Schema.sql"));
    return script.constData();
}

const char *ServerSchemaScript()
{
    static const QByteArray script = readScript(QStringLiteral("ServerSchema.sql"));
    return script.constData();
}

} // namespace quorvan
