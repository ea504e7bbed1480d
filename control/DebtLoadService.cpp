#include "DebtLoadService.h"

#include "AuditLog.h"
#include "Connection.h"
#include "DataAccessFacade.h"
#include "Exceptions.h"
#include "TypedFigures.h"

#include <QDate>
#include <algorithm>

namespace quorvan {

namespace {

QString describeSettings(const TDebtLoadSettings &settings)
{
    QStringList lines;
    const QLocale c = QLocale::c();
    for (const TDebtLoadRule &rule : settings.Rules) {
        lines << QStringLiteral("ПДН с %1: займ от %2, уведомление свыше %3, верхняя граница %4")
                     .arg(DayText(rule.From), rule.Threshold.toDisplayString(c), DebtLoadText(rule.NoticeTenths, c),
                          DebtLoadText(rule.HighTenths, c));
    }
    for (const TIncomeSourceBan &ban : settings.Bans) {
        lines << QStringLiteral("Источник \"%1\" запрещён с %2 для займа от %3")
                     .arg(IncomeSourceName(ban.Source), DayText(ban.From), ban.FromAmount.toDisplayString(c));
    }
    return lines.join(u'\n');
}

void addTo(TDebtLoadBand &band, Currency amount)
{
    ++band.Count;
    band.Sum += amount;
}

} // namespace

TDebtLoadService::TDebtLoadService(TDataAccessFacade &facade, TActor actor)
    : m_facade(facade), m_actor(std::move(actor)), m_store(facade.Connection)
{
}

void TDebtLoadService::SaveSettings(const TDebtLoadSettings &settings)
{
    TAccess::Require(m_facade.Connection, m_actor, TRight::EditCompany);
    const QString problem = DebtLoadSettingsProblem(settings);
    if (!problem.isEmpty()) {
        throw Exception(problem);
    }
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        const QString before = describeSettings(m_store.LoadSettings());
        m_store.SaveSettings(settings);
        TAuditLog(m_facade.Connection, m_actor)
            .RecordChange(AuditOp::DebtLoadSettings, QStringLiteral("Правила ПДН"), QString(), -1, before,
                          describeSettings(settings));
        transaction.commit();
    });
}

namespace {

std::optional<Currency> typedRubles(const QString &text)
{
    const std::optional<Currency> amount = Currency::parse(text.trimmed());
    if (!amount || *amount < Currency() || amount->raw() % Currency::Kopeck.raw() != 0) {
        return std::nullopt;
    }
    return amount;
}

bool blankRow(const QStringList &cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const QString &c) { return c.trimmed().isEmpty(); });
}

} // namespace

std::optional<TDebtLoadSettings> TDebtLoadService::ParseSettings(const TTypedCells &rules, const TTypedCells &bans,
                                                                 QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error) {
            *error = text;
        }
        return std::nullopt;
    };
    TDebtLoadSettings settings;
    for (qsizetype i = 0; i < rules.size(); ++i) {
        const QStringList &cells = rules[i];
        if (blankRow(cells)) {
            continue;
        }
        const std::optional<TDateTime> from = ParseDay(cells.value(0));
        const std::optional<Currency> threshold = typedRubles(cells.value(1));
        const std::optional<std::int64_t> notice = ParseFixed(cells.value(2), 1);
        const std::optional<std::int64_t> high = ParseFixed(cells.value(3), 1);
        if (!from || !threshold || !notice || !high) {
            return fail(QStringLiteral("Правила ПДН, строка %1: нужны дата ДД.ММ.ГГГГ, порог займа в рублях и два "
                                       "предела ПДН в процентах с одним знаком после запятой (например, 50 и 80).")
                            .arg(i + 1));
        }
        settings.Rules.append({*from, *threshold, int(*notice), int(*high)});
    }
    for (qsizetype i = 0; i < bans.size(); ++i) {
        const QStringList &cells = bans[i];
        if (blankRow(cells)) {
            continue;
        }
        const std::optional<TDateTime> from = ParseDay(cells.value(0));
        const std::optional<TIncomeSource> source = IncomeSourceOfName(cells.value(1));
        const std::optional<Currency> amount =
            cells.value(2).trimmed().isEmpty() ? Currency() : typedRubles(cells.value(2));
        if (!from || !source || !amount) {
            return fail(QStringLiteral("Запреты источников дохода, строка %1: нужны дата ДД.ММ.ГГГГ, источник из "
                                       "списка (%2) и сумма займа в рублях, с которой он запрещён (пусто — любая).")
                            .arg(i + 1)
                            .arg(IncomeSourceNames().join(QStringLiteral(", "))));
        }
        settings.Bans.append({*from, *source, *amount});
    }
    const QString problem = DebtLoadSettingsProblem(settings);
    if (!problem.isEmpty()) {
        return fail(problem);
    }
    return settings;
}

TDebtLoadService::TTypedCells TDebtLoadService::RuleRows(const TDebtLoadSettings &settings, const QLocale &locale)
{
    TTypedCells rows;
    for (const TDebtLoadRule &rule : settings.Rules) {
        rows.append({DayText(rule.From), rule.Threshold.toDisplayString(locale),
                     FixedText(rule.NoticeTenths, 1, locale), FixedText(rule.HighTenths, 1, locale)});
    }
    return rows;
}

TDebtLoadService::TTypedCells TDebtLoadService::BanRows(const TDebtLoadSettings &settings, const QLocale &locale)
{
    TTypedCells rows;
    for (const TIncomeSourceBan &ban : settings.Bans) {
        rows.append({DayText(ban.From), IncomeSourceName(ban.Source),
                     ban.FromAmount > Currency() ? ban.FromAmount.toDisplayString(locale) : QString()});
    }
    return rows;
}

Currency TDebtLoadService::OwnPayments(int debtorId, int exceptCredit)
{
    Currency sum;
    for (const auto &[total, months] : m_store.OpenCreditsOf(debtorId, exceptCredit)) {
        sum += AverageMonthlyPayment(total, months);
    }
    return sum;
}

TDebtLoadPreview TDebtLoadService::Preview(const TDebtLoadSettings &settings, const TCredit &credit,
                                           const TPaymentSchedule &schedule, Currency ownPayments,
                                           const TDebtLoadChoice &choice)
{
    TDebtLoadPreview preview;
    preview.Required = DebtLoadRequired(settings, credit.CreditSize, credit.ContractDate);
    const std::optional<TDebtLoadRule> rule = DebtLoadRuleOn(settings, credit.ContractDate);
    if (choice.Input) {
        const TDebtLoadInput &input = *choice.Input;
        TDebtLoad load;
        load.Input = input;
        load.OwnPayments = ownPayments;
        load.CreditPayment = AverageMonthlyPayment(schedule.GetAnnuaSum(), credit.CreditPeriod);
        const std::optional<int> tenths =
            input.OtherPayments < Currency()
                ? std::nullopt
                : DebtLoadTenths(load.CreditPayment + input.OtherPayments + ownPayments, input.Income);
        if (tenths) {
            load.LoadTenths = *tenths;
            preview.NoticeRequired = preview.Required && DebtLoadNoticeRequired(settings, *tenths, credit.ContractDate);
            load.NoticeHanded = preview.NoticeRequired && choice.NoticeHanded;
            preview.Load = load;
        } else if (preview.Required) {
            preview.Problem = QStringLiteral("Для расчёта ПДН нужен доход заёмщика в месяц больше нуля и платежи по "
                                             "другим кредитам не меньше нуля.");
        }
    }
    if (!preview.Required || !preview.Problem.isEmpty()) {
        return preview;
    }
    if (!choice.Input) {
        preview.Problem = QStringLiteral("Займ от %1 выдаётся только с рассчитанным ПДН: укажите доход заёмщика, "
                                         "его источник и платежи по другим кредитам.")
                              .arg(rule->Threshold.toCurrencyString(QLocale()));
    } else if (const QString source =
                   IncomeSourceProblem(settings, choice.Input->Source, credit.CreditSize, credit.ContractDate);
               !source.isEmpty()) {
        preview.Problem = source;
    } else if (preview.NoticeRequired && !choice.NoticeHanded) {
        preview.Problem = QStringLiteral("ПДН %1 выше %2: распечатайте уведомление о риске неисполнения "
                                         "обязательств, дайте заёмщику подписать и отметьте, что оно вручено.")
                              .arg(DebtLoadText(preview.Load->LoadTenths), DebtLoadText(rule->NoticeTenths));
    }
    return preview;
}

TDebtLoadQuarter TDebtLoadService::Quarter(TDateTime day)
{
    const QDate date = DateTimeToDate(day);
    const QDate first(date.year(), (date.month() - 1) / 3 * 3 + 1, 1);
    TDebtLoadQuarter quarter;
    quarter.From = DateToDateTime(first);
    quarter.To = DateToDateTime(first.addMonths(3));
    // The bands of the rule in force at the quarter's end.
    if (const std::optional<TDebtLoadRule> rule = DebtLoadRuleOn(m_store.LoadSettings(), quarter.To - 1)) {
        quarter.NoticeTenths = rule->NoticeTenths;
        quarter.HighTenths = rule->HighTenths;
    }
    for (const TIssuedCreditLoad &credit : m_store.IssuedBetween(quarter.From, quarter.To)) {
        addTo(quarter.All, credit.CreditSize);
        if (!credit.LoadTenths) {
            addTo(quarter.NotWorkedOut, credit.CreditSize);
        } else if (*credit.LoadTenths <= quarter.NoticeTenths) {
            addTo(quarter.UpToNotice, credit.CreditSize);
        } else if (*credit.LoadTenths <= quarter.HighTenths) {
            addTo(quarter.UpToHigh, credit.CreditSize);
        } else {
            addTo(quarter.AboveHigh, credit.CreditSize);
        }
    }
    return quarter;
}

QString TDebtLoadService::Describe(const TDebtLoad &load, const QLocale &c)
{
    return QStringLiteral("ПДН: %1\nДоход в месяц: %2 (%3)\nПлатежи по другим кредитам: %4\nПлатежи по займам "
                          "организации: %5\nСреднемесячный платёж по займу: %6\nУведомление о риске вручено: %7")
        .arg(DebtLoadText(load.LoadTenths, c), load.Input.Income.toDisplayString(c),
             IncomeSourceName(load.Input.Source), load.Input.OtherPayments.toDisplayString(c),
             load.OwnPayments.toDisplayString(c), load.CreditPayment.toDisplayString(c),
             load.NoticeHanded ? QStringLiteral("да") : QStringLiteral("нет"));
}

} // namespace quorvan
