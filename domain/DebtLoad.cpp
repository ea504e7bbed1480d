#include "DebtLoad.h"

#include <algorithm>

namespace quorvan {

namespace {

const char *const sourceNames[] = {"справка о доходах", "сведения ФНС / СФР", "средний доход по региону (Росстат)",
                                   "заявлен заёмщиком"};

// Positive numerator over positive denominator, halves up, without overflow for any two amounts.
std::int64_t dividedHalfUp(__int128 numerator, __int128 denominator)
{
    return static_cast<std::int64_t>((2 * numerator + denominator) / (2 * denominator));
}

QString dayText(TDateTime date)
{
    return DateTimeToDate(date).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

QStringList IncomeSourceNames()
{
    QStringList names;
    for (const char *name : sourceNames) {
        names << QString::fromUtf8(name);
    }
    return names;
}

QString IncomeSourceName(TIncomeSource source)
{
    const int index = static_cast<int>(source);
    return index >= 0 && index < int(std::size(sourceNames)) ? QString::fromUtf8(sourceNames[index]) : QString();
}

std::optional<TIncomeSource> IncomeSourceOfName(const QString &name)
{
    const QString wanted = name.simplified();
    for (int i = 0; i < int(std::size(sourceNames)); ++i) {
        if (wanted.compare(QString::fromUtf8(sourceNames[i]), Qt::CaseInsensitive) == 0) {
            return static_cast<TIncomeSource>(i);
        }
    }
    return std::nullopt;
}

Currency AverageMonthlyPayment(Currency scheduleTotal, int months)
{
    if (months <= 0 || scheduleTotal <= Currency()) {
        return Currency();
    }
    // Whole kopecks: the raw unit is a hundredth of a kopeck.
    return Currency::fromRaw(dividedHalfUp(scheduleTotal.raw(), __int128(months) * 100) * 100);
}

std::optional<int> DebtLoadTenths(Currency monthlyPayments, Currency income)
{
    if (income <= Currency() || monthlyPayments < Currency()) {
        return std::nullopt;
    }
    const std::int64_t tenths = dividedHalfUp(__int128(monthlyPayments.raw()) * 1000, income.raw());
    return static_cast<int>(std::min<std::int64_t>(tenths, 1000000000));
}

QString DebtLoadText(int tenths, const QLocale &locale)
{
    return locale.toString(tenths / 10.0, 'f', 1) + QStringLiteral(" %");
}

std::optional<TDebtLoadRule> DebtLoadRuleOn(const TDebtLoadSettings &settings, TDateTime date)
{
    std::optional<TDebtLoadRule> found;
    for (const TDebtLoadRule &rule : settings.Rules) {
        if (DateOf(rule.From) <= DateOf(date) && (!found || rule.From >= found->From)) {
            found = rule;
        }
    }
    return found;
}

bool DebtLoadRequired(const TDebtLoadSettings &settings, Currency creditSize, TDateTime contractDate)
{
    const std::optional<TDebtLoadRule> rule = DebtLoadRuleOn(settings, contractDate);
    return rule && creditSize >= rule->Threshold;
}

bool DebtLoadNoticeRequired(const TDebtLoadSettings &settings, int tenths, TDateTime contractDate)
{
    const std::optional<TDebtLoadRule> rule = DebtLoadRuleOn(settings, contractDate);
    return rule && tenths > rule->NoticeTenths;
}

QString IncomeSourceProblem(const TDebtLoadSettings &settings, TIncomeSource source, Currency creditSize,
                            TDateTime contractDate)
{
    for (const TIncomeSourceBan &ban : settings.Bans) {
        if (ban.Source == source && DateOf(ban.From) <= DateOf(contractDate) && creditSize >= ban.FromAmount) {
            return QStringLiteral("Источник дохода \"%1\" нельзя использовать для расчёта ПДН по займу %2 "
                                  "с %3: нужен подтверждённый доход (справка, сведения ФНС / СФР) или средний "
                                  "доход по региону.")
                .arg(IncomeSourceName(source),
                     ban.FromAmount > Currency()
                         ? QStringLiteral("от %1").arg(ban.FromAmount.toCurrencyString(QLocale()))
                         : QStringLiteral("любого размера"),
                     dayText(ban.From));
        }
    }
    return QString();
}

QString DebtLoadSettingsProblem(const TDebtLoadSettings &settings)
{
    for (qsizetype i = 0; i < settings.Rules.size(); ++i) {
        const TDebtLoadRule &rule = settings.Rules[i];
        if (rule.Threshold < Currency() || rule.NoticeTenths <= 0 || rule.NoticeTenths > 10000
            || rule.HighTenths <= rule.NoticeTenths) {
            return QStringLiteral(
                       "ПДН, строка %1: порог займа не меньше нуля, предел ПДН от 0,1 до 1000 %, верхняя граница "
                       "выше предела.")
                .arg(i + 1);
        }
        for (qsizetype j = 0; j < i; ++j) {
            if (DateOf(settings.Rules[j].From) == DateOf(rule.From)) {
                return QStringLiteral("ПДН: две строки с одной датой %1.").arg(dayText(rule.From));
            }
        }
    }
    for (const TIncomeSourceBan &ban : settings.Bans) {
        if (ban.FromAmount < Currency() || IncomeSourceName(ban.Source).isEmpty()) {
            return QStringLiteral("Запрет источника дохода с %1 задан неверно.").arg(dayText(ban.From));
        }
    }
    return QString();
}

} // namespace quorvan
