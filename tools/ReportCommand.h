#pragma once

#include <QStringList>

namespace quorvan {

// "report FILE NAME [options] --pdf OUT.pdf": builds a report through the controller's own report
// operation, with the choosers answered from the options, and writes the PDF instead of a preview.
// Returns the exit code; messages go to stdout and stderr.
int RunReportCommand(const QStringList &args);

// The report names the command knows, in menu order.
QStringList ReportCommandNames();

} // namespace quorvan
