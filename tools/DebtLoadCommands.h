#pragma once

#include <QString>
#include <QStringList>

namespace quorvan {

// "pdn FILE --credit N": the debt load kept with a credit, with its inputs. Returns the exit code
// (2: wrong options); what to print goes to out or err.
int RunDebtLoadCommand(const QStringList &args, QString &out, QString &err);

} // namespace quorvan
