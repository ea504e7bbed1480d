#pragma once

#include "DomainObjects.h"

#include <QLocale>
#include <QString>

namespace quorvan {

// The credit editor's input rules, apart from its window: what counts as valid terms, how the
// payment-day note looks, and storing the typed texts into a credit.
struct TCreditInputTexts {
    QString ContractNumber;
    TDateTime ContractDate = 0;
    QString CreditSize;
    QString CreditPeriod;
    QString YearPercent;
    QString PaymentDay;
};

enum class TPaymentDayNote { Unchanged, Normal, OutOfRange };

struct TCreditInputCheck {
    bool Valid = false;
    // The text of the error line; empty when valid.
    QString Message;
    TPaymentDayNote DayNote = TPaymentDayNote::Unchanged;
};

class TCreditInput {
public:
    static constexpr int MaxContractNumberLength = 20;
    static constexpr int MaxYearPercentLength = 3;
    static constexpr int MaxPaymentDayLength = 2;
    // Beyond a century of monthly rows a schedule is a typing slip, and it would take long to build.
    static constexpr int MaxCreditPeriod = 1200;

    static const QString InvalidMessage;
    static const QString TooLargeMessage;

    static TCreditInputCheck Check(const TCreditInputTexts &texts, const QLocale &locale = QLocale());
    // Stores the boxes in order (size, period, rate, day, number, date); stops at the first text that
    // does not convert, leaving the fields before it changed. False when something did not convert.
    static bool Store(const TCreditInputTexts &texts, TCredit *credit, const QLocale &locale = QLocale());

    // Key filters: whether a typed character may enter the box. The size box first turns "," and "."
    // into the locale's decimal separator (returned in `typed`).
    static bool AcceptsWholeNumberKey(QChar typed);
    static bool AcceptsSizeKey(QChar &typed, const QLocale &locale = QLocale());

private:
    static bool parseInt(const QString &text, int &value, const QLocale &locale);
};

} // namespace quorvan

namespace quorvan {

// What a borrower asks about a schedule first; rows superseded by a re-plan do not count.
struct TScheduleTotals {
    Currency TotalToRepay; // the annuities
    Currency Overpayment;  // the interest parts
    TDateTime LastDueDate = 0;
};
TScheduleTotals ScheduleTotals(const TPaymentSchedule &schedule);

} // namespace quorvan
