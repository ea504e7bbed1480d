#pragma once

#include <QString>
#include <QStringList>

#include "Currency.h"

namespace quorvan {

// "penalty" and "waive" of the database tool: a credit's daily penalty table for scripts
// (tab-separated, money with a point and four decimals), and a waiver of unpaid penalty with its
// reason. Both go through the same penalty service as the windows.
bool IsPenaltyCommand(const QString &command);
// Returns the exit code (2: wrong options); what to print goes to out or err.
int RunPenaltyCommand(const QStringList &args, QString &out, QString &err);
// Money as the tool prints it for scripts: a point and exactly four decimals ("5.4795", "-0.0001").
QString ScriptMoney(Currency amount);

} // namespace quorvan
