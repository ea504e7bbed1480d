#pragma once

#include <QString>
#include <QStringList>

namespace quorvan {

// Verifies a database file: version, the engine's integrity check, and every value the
// database keeps itself, recomputed from the base rows. Returns the problems found. `notes` gets
// what is not wrong but not yet done either (a credit another workstation changed whose delays
// are not indexed yet).
QStringList CheckDatabase(const QString &fileName, QStringList *notes = nullptr);

} // namespace quorvan
