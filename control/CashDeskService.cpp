#include "CashDeskService.h"

#include "AuditLog.h"
#include "Connection.h"
#include "DataAccessFacade.h"
#include "Exceptions.h"
#include "ScheduleArithmetic.h"
#include "TypedFigures.h"

#include <QDate>

namespace quorvan {

TCashDeskService::TCashDeskService(TDataAccessFacade &facade, TActor actor)
    : m_facade(facade), m_actor(std::move(actor)), m_store(facade.Connection)
{
}

namespace {

QString describeLimits(const TCreditLimits &limits)
{
    QStringList lines;
    for (const auto &[day, rate] : TCashDeskService::DailyRateRows(limits, QLocale::c())) {
        lines << QStringLiteral("Предельная ставка с %1, % в день: %2").arg(day, rate);
    }
    for (const auto &[day, limit] : TCashDeskService::MarketLimitRows(limits, QLocale::c())) {
        lines << QStringLiteral("Рыночный предел ПСК с %1, % годовых: %2").arg(day, limit);
    }
    return lines.join(u'\n');
}

QString describeStaff(const TCashDeskStaff &staff)
{
    return QStringLiteral("Главный бухгалтер: %1\nКассир: %2").arg(staff.ChiefAccountant, staff.Cashier);
}

} // namespace

void TCashDeskService::SaveLimits(const TCreditLimits &limits)
{
    TAccess::Require(m_facade.Connection, m_actor, TRight::EditCompany);
    const QString problem = CreditLimitsProblem(limits);
    if (!problem.isEmpty()) {
        throw Exception(problem);
    }
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        const QString before = describeLimits(m_store.LoadLimits());
        m_store.SaveLimits(limits);
        TAuditLog(m_facade.Connection, m_actor)
            .RecordChange(AuditOp::CompanySaved, QStringLiteral("Пределы займов"), QString(), -1, before,
                          describeLimits(limits));
        transaction.commit();
    });
}

void TCashDeskService::SaveStaff(const TCashDeskStaff &staff)
{
    TAccess::Require(m_facade.Connection, m_actor, TRight::EditCompany);
    TCashDeskStaff trimmed{staff.ChiefAccountant.simplified(), staff.Cashier.simplified()};
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        const QString before = describeStaff(m_store.LoadStaff());
        m_store.SaveStaff(trimmed);
        TAuditLog(m_facade.Connection, m_actor)
            .RecordChange(AuditOp::CompanySaved, QStringLiteral("Кассовые подписи"), QString(), -1, before,
                          describeStaff(trimmed));
        transaction.commit();
    });
}

std::optional<TCreditLimits> TCashDeskService::ParseLimits(const TTypedRows &dailyRates, const TTypedRows &marketLimits,
                                                           QString *error)
{
    TCreditLimits limits;
    const auto fail = [error](const QString &text) {
        if (error) {
            *error = text;
        }
        return std::nullopt;
    };
    for (qsizetype i = 0; i < dailyRates.size(); ++i) {
        const auto &[date, rate] = dailyRates[i];
        if (date.trimmed().isEmpty() && rate.trimmed().isEmpty()) {
            continue;
        }
        const std::optional<TDateTime> from = ParseDay(date);
        const std::optional<std::int64_t> hundredths = ParseFixed(rate, 2);
        if (!from || !hundredths || *hundredths <= 0 || *hundredths > 10000) {
            return fail(
                QStringLiteral("Предельная дневная ставка, строка %1: нужна дата ДД.ММ.ГГГГ и ставка в процентах "
                               "в день, не больше двух знаков после запятой (например, 0,8).")
                    .arg(i + 1));
        }
        limits.DailyRateCaps.append({*from, int(*hundredths)});
    }
    for (qsizetype i = 0; i < marketLimits.size(); ++i) {
        const auto &[date, limit] = marketLimits[i];
        if (date.trimmed().isEmpty() && limit.trimmed().isEmpty()) {
            continue;
        }
        const std::optional<TDateTime> from = ParseDay(date);
        const std::optional<std::int64_t> thousandths = ParseFixed(limit, 3);
        if (!from || !thousandths || *thousandths <= 0) {
            return fail(
                QStringLiteral("Рыночный предел ПСК, строка %1: нужна дата внутри квартала ДД.ММ.ГГГГ и предел в "
                               "процентах годовых, не больше трёх знаков после запятой (например, 180,5).")
                    .arg(i + 1));
        }
        limits.MarketLimits.append({QuarterStart(*from), *thousandths});
    }
    const QString problem = CreditLimitsProblem(limits);
    if (!problem.isEmpty()) {
        return fail(problem);
    }
    return limits;
}

TCashDeskService::TTypedRows TCashDeskService::DailyRateRows(const TCreditLimits &limits, const QLocale &locale)
{
    TTypedRows rows;
    for (const TDailyRateCapRow &row : limits.DailyRateCaps) {
        rows.append({DayText(row.From), FixedText(row.DayRateHundredths, 2, locale)});
    }
    return rows;
}

TCashDeskService::TTypedRows TCashDeskService::MarketLimitRows(const TCreditLimits &limits, const QLocale &locale)
{
    TTypedRows rows;
    for (const TMarketCostLimitRow &row : limits.MarketLimits) {
        rows.append({DayText(row.QuarterFrom), FixedText(row.PercentThousandths, 3, locale)});
    }
    return rows;
}

QString TCashDeskService::LimitProblem(const TCredit &credit, const TPaymentSchedule &schedule,
                                       const TCreditLimits &limits)
{
    return CreditLimitProblem(credit, FullCreditCost(credit, schedule), limits);
}

std::optional<TExpenseOrder> TCashDeskService::RecordIssue(const TCredit &credit, const TPaymentSchedule &schedule,
                                                           TIssueMethod method, TDateTime now)
{
    m_store.SaveIssue(credit.GetID(), {method, FullCreditCost(credit, schedule)});
    if (method != TIssueMethod::Cash) {
        return std::nullopt;
    }
    const TExpenseOrder order{m_store.TakeOrderNumber(), now, credit.GetID(), credit.CreditSize,
                              m_actor.FullName.trimmed()};
    m_store.InsertOrder(order);
    return order;
}

TCreditCost TCashDeskService::CreditCost(const TCredit &credit)
{
    if (const std::optional<TCreditIssue> issue = m_store.LoadIssue(credit.GetID())) {
        return issue->Cost;
    }
    // Money paid ahead and respites re-plan the schedule: the contract's cost is that of the
    // schedule its terms gave on the contract date, as it was stored then.
    TCredit terms;
    terms.Assign(&credit);
    TPaymentSchedule original;
    BuildSchedule(&original, &terms, terms.ContractDate);
    return FullCreditCost(terms, original);
}

QList<TCashDayEntry> TCashDeskService::CashDay(TDateTime day)
{
    return m_store.CashDay(day);
}

} // namespace quorvan
