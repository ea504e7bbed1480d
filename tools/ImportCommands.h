#pragma once

#include <QStringList>

namespace quorvan {

// "import" of the database tool: borrowers and credits from a CSV or .xlsx file, one row per
// credit. args: import FILE IN [--dry-run]. Prints one line per skipped row and a last line
// "imported N, skipped M"; returns the exit code.
int RunImportCommand(const QStringList &args);

} // namespace quorvan
