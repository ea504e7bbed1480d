#include "PaymentService.h"

#include "Connection.h"
#include "DataAccessFacade.h"
#include "ScheduleArithmetic.h"
#include "TermReduction.h"

namespace quorvan {

const QString TPaymentService::EmptyAmountMessage = QStringLiteral("Введите сумму платежа.");
const QString TPaymentService::AboveDebtMessage = QStringLiteral("Платёж не может быть больше оставшегося долга.");

namespace {
const Currency Cent = Currency::fromRaw(100);
}

Currency TPaymentService::MonthBalance(const TCredit &credit, const TPaymentScheduleItem &row, Currency p)
{
    return row.MustBePaymentSum - (credit.PaymentsSum + p);
}

Currency TPaymentService::Remaining(const TCredit &credit, Currency p)
{
    return credit.GetRemainingDebt() - p;
}

Currency TPaymentService::RemainingIfRecalculated(const TCredit &credit, const TPaymentScheduleItem &row)
{
    return MonthBalance(credit, row, Currency()) + row.Balance;
}

Currency TPaymentService::ParseAmount(const QString &text, const QLocale &locale)
{
    return Currency::parse(text, locale).value_or(Currency());
}

QString TPaymentService::CheckAmount(const QString &text, const TCredit &credit, const QLocale &locale)
{
    if (text.isEmpty()) {
        return EmptyAmountMessage;
    }
    if (!(Remaining(credit, ParseAmount(text, locale)) > -Cent)) {
        return AboveDebtMessage;
    }
    return QString();
}

Currency TPaymentService::AheadPart(const TCredit &credit, const TPaymentScheduleItem &row, Currency p)
{
    const Currency balance = MonthBalance(credit, row, p);
    if (balance > -Cent) {
        return Currency();
    }
    return std::min(-balance, std::max(p, Currency()));
}

void TPaymentService::Split(Currency p, Currency aheadPart, int decision, TPaymentHistoryItem *payment)
{
    if (!payment) {
        return;
    }
    const Currency ahead = decision == adLowerPayment || decision == adShorterTerm
                               ? std::min(std::max(aheadPart, Currency()), std::max(p, Currency()))
                               : Currency();
    payment->AheadSum = ahead;
    payment->PaymentSum = p - ahead;
}

void TPaymentService::PlanAhead(int decision, const TCredit &credit, const TPaymentScheduleItem &row, Currency aheadSum,
                                const TPaymentSchedule &old, TPaymentSchedule *work, TPaymentSchedule *shown)
{
    if (!work) {
        return;
    }
    if (decision == adLowerPayment) {
        MakeAheadSchedule(&credit, &row, &old, aheadSum, work);
    } else if (decision == adShorterTerm) {
        MakeShorterTermSchedule(&credit, &row, &old, aheadSum, work);
    } else {
        work->AssignFrom(&old);
    }
    if (shown) {
        shown->AssignFrom(work);
        shown->DeleteMarkedRows();
    }
}

void TPaymentService::StorePayment(TCredit *credit, TPaymentHistoryItem *payment, TPaymentSchedule *replanned)
{
    if (!credit || !payment) {
        return;
    }
    // A re-planned schedule without its payment (or the reverse) would break every sum after it.
    TTransaction transaction(m_facade.Connection);
    if (replanned) {
        credit->FullMustBePaymentSum = replanned->GetAnnuaSum();
        m_facade.UpdateCredit(credit);
        m_facade.SaveScheduleChanges(credit->GetID(), replanned);
    }
    m_facade.InsertPayment(credit->GetID(), payment);
    transaction.commit();
}

} // namespace quorvan
