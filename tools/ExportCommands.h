#pragma once

#include <QString>
#include <QStringList>

namespace quorvan {

// "export" of the database tool: a whole table of the office into an Excel workbook or a CSV file.
// args: export FILE TABLE (--xlsx OUT | --csv OUT). Returns the exit code; what to print goes to
// out or err.
int RunExportCommand(const QStringList &args, QString &out, QString &err);

} // namespace quorvan
