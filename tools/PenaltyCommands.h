#pragma once

#include <QString>
#include <QStringList>

#include "Currency.h"

namespace quorvan {

// Returns the exit code (2: wrong options); what to print goes to out or err.
int RunPenaltyCommand(const QStringList &args, QString &out, QString &err);
// Money as the tool prints it for scripts: a point and exactly four decimals ("5.4795", "-0.0001").
QString ScriptMoney(Currency amount);

} // namespace quorvan
