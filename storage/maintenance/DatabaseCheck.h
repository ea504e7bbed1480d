#pragma once

#include <QString>
#include <QStringList>

namespace quorvan {

// Verifies a database file: version, the engine's integrity check, and every value the
// database keeps itself, recomputed from the base rows. Returns the problems found.
QStringList CheckDatabase(const QString &fileName);

} // namespace quorvan
