#include "PaymentService.h"

#include "Connection.h"
#include "DataAccessFacade.h"
#include "ScheduleArithmetic.h"
#include "TermReduction.h"

#include <QSet>
#include <optional>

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
    if (row.GetID() == -1) {
        return Currency(); // no row is due from today on: the whole debt is due, nothing runs ahead
    }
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
    // Two workstations' transactions that cross on a server run the whole storing again.
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        TReplanRecord record;
        if (replanned) {
            // What the re-plan replaces, as stored now, so that undoing the payment can put it back.
            TCredit before;
            before.SetID(credit->GetID());
            m_facade.LoadCredit(&before);
            record.CreditID = credit->GetID();
            record.FullMustBePaymentSum = before.FullMustBePaymentSum;
            TPaymentSchedule current;
            m_facade.LoadSchedule(credit->GetID(), &current);
            for (const auto &row : *replanned) {
                const int index = row->Deleted && row->GetID() != -1 ? current.IndexOfID(row->GetID()) : -1;
                if (index >= 0) {
                    auto copy = std::make_unique<TPaymentScheduleItem>();
                    copy->Assign(current.GetItem(index));
                    record.RemovedRows.Add(std::move(copy));
                }
            }
            credit->FullMustBePaymentSum = replanned->GetAnnuaSum();
            m_facade.UpdateCredit(credit);
            m_facade.SaveScheduleChanges(credit->GetID(), replanned);
            // The engine may give new rows the keys of the rows just removed: the added rows are
            // those of the credit that were not kept, not those above some key.
            QSet<int> kept;
            for (const auto &row : *replanned) {
                if (!row->Deleted && row->GetID() != -1) {
                    kept.insert(row->GetID());
                }
            }
            for (int id : m_facade.ScheduleIDsOfCredit(credit->GetID())) {
                if (!kept.contains(id)) {
                    record.AddedRowIDs << id;
                }
            }
        }
        m_facade.InsertPayment(credit->GetID(), payment);
        if (replanned) {
            record.PaymentID = payment->GetID();
            m_facade.RecordReplan(record);
        }
        transaction.commit();
    });
}

void TPaymentService::CheckReversible(int paymentId, TStoredPayment *stored)
{
    TStoredPayment found;
    if (!m_facade.LoadStoredPayment(paymentId, &found)) {
        throw Exception(QStringLiteral("Платёж %1 не существует.").arg(paymentId));
    }
    if (m_facade.LatestPaymentID(found.CreditID) != paymentId) {
        throw Exception(QStringLiteral("Отменить можно только последний платёж по кредиту."));
    }
    if (stored) {
        *stored = found;
    }
}

void TPaymentService::Reverse(int paymentId, const QString &reason)
{
    if (reason.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Укажите причину отмены платежа."));
    }
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        TPaymentReversal reversal;
        CheckReversible(paymentId, &reversal.Stored);
        TReplanRecord record;
        if (m_facade.LoadReplan(paymentId, &record)) {
            for (int id : record.AddedRowIDs) {
                m_facade.DeleteScheduleRow(id);
            }
            for (const auto &row : record.RemovedRows) {
                m_facade.RestoreScheduleRow(record.CreditID, *row);
            }
            TCredit credit;
            credit.SetID(record.CreditID);
            m_facade.LoadCredit(&credit);
            credit.FullMustBePaymentSum = record.FullMustBePaymentSum;
            m_facade.UpdateCredit(&credit);
            m_facade.DeleteReplan(paymentId);
        }
        reversal.Reason = reason;
        reversal.ReversedAt = Clock::Now();
        m_facade.InsertReversal(reversal);
        m_facade.DeletePayment(paymentId);
        transaction.commit();
    });
}

TPaymentHistoryItem TPaymentService::Pay(int creditId, Currency amount, TAheadDecision decision)
{
    TCredit credit;
    credit.SetID(creditId);
    if (!m_facade.LoadCredit(&credit)) {
        throw Exception(QStringLiteral("Кредит %1 не существует.").arg(creditId));
    }
    if (amount < Currency()) {
        throw Exception(QStringLiteral("Сумма платежа не может быть отрицательной."));
    }
    if (!(Remaining(credit, amount) > -Cent)) {
        throw Exception(AboveDebtMessage);
    }
    TPaymentScheduleItem row;
    m_facade.LoadScheduleRowForDate(creditId, &row, Clock::Now());
    TPaymentHistoryItem payment;
    payment.PaymentDate = Clock::Now();
    const Currency ahead = AheadPart(credit, row, amount);
    std::optional<TPaymentSchedule> replanned;
    if (ahead > Currency()) {
        if (decision == adCancelled) {
            throw Exception(QStringLiteral("Платёж опережает график на %1: укажите, что сделать с опережением.")
                                .arg(ahead.toStoredText()));
        }
        if (decision == adLowerPayment || decision == adShorterTerm) {
            TPaymentSchedule old;
            m_facade.LoadSchedule(creditId, &old);
            replanned.emplace();
            PlanAhead(decision, credit, row, ahead, old, &*replanned);
        }
    }
    Split(amount, ahead, decision, &payment);
    StorePayment(&credit, &payment, replanned ? &*replanned : nullptr);
    return payment;
}

} // namespace quorvan
