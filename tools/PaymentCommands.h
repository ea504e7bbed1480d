#pragma once

#include <QString>
#include <QStringList>

namespace quorvan {

// "pay" and "reverse" of the database tool: one payment taken, or one undone, through the same
// payment rules as the payment dialog. Returns the exit code; what to print goes to out or err.
// The exit code when the payment or its reversal is stored but the delay indexing after it failed.
constexpr int PaymentStoredIndexingFailed = 3;

int RunPaymentCommand(const QStringList &args, QString &out, QString &err);

} // namespace quorvan
