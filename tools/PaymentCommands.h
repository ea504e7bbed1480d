#pragma once

#include <QString>
#include <QStringList>

namespace quorvan {

// "pay", "reverse" and "respite" of the database tool: one payment taken, or one undone, through the
// same payment rules as the payment dialog, or a one-month respite on a schedule row by the credit
// viewer's rule. Returns the exit code; what to print goes to out or err. A payment prints its key
// and its three parts: PaymentSum, AheadSum and the penalty part.
// The exit code when the payment, its reversal or the respite is stored but the delay indexing
// after it failed.
constexpr int PaymentStoredIndexingFailed = 3;

int RunPaymentCommand(const QStringList &args, QString &out, QString &err);

} // namespace quorvan
