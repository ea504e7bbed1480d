#pragma once

#include "DomainObjects.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvan {

// Where the borrower's income figure comes from; the values are stored.
enum class TIncomeSource { Certificate = 0, TaxOrPensionData = 1, RegionAverage = 2, Declared = 3 };

// "справка о доходах", "сведения ФНС / СФР", ... in the order of the enumeration.
QStringList IncomeSourceNames();
QString IncomeSourceName(TIncomeSource source);
std::optional<TIncomeSource> IncomeSourceOfName(const QString &name);

// From its date on: a credit of at least Threshold needs the debt load worked out, and a load above
// NoticeTenths (tenths of a percent, 500 = 50,0 %) needs the borrower's signed notice of the risk.
// HighTenths divides the loads above the notice limit into the regulator's two upper bands
// (above 50 to 80 %, above 80 %) the quarterly limits are checked against.
struct TDebtLoadRule {
    TDateTime From = 0;
    Currency Threshold;
    int NoticeTenths = 500;
    int HighTenths = 800;
};

// From its date on, an income source the lender may not rely on for a credit of at least FromAmount.
struct TIncomeSourceBan {
    TDateTime From = 0;
    TIncomeSource Source = TIncomeSource::Declared;
    Currency FromAmount;
};

struct TDebtLoadSettings {
    QList<TDebtLoadRule> Rules;
    QList<TIncomeSourceBan> Bans;
};

// What the clerk types for the borrower: the average monthly income, its source, and the monthly
// payments on credits he has with other lenders.
struct TDebtLoadInput {
    Currency Income;
    TIncomeSource Source = TIncomeSource::Certificate;
    Currency OtherPayments;
};

// What the credit editor hands back: the typed inputs (none when the clerk typed none) and whether
// the borrower's signed notice was handed.
struct TDebtLoadChoice {
    std::optional<TDebtLoadInput> Input;
    bool NoticeHanded = false;
};

// The figure as it was worked out for a credit, stored with it and never worked out again.
struct TDebtLoad {
    TDebtLoadInput Input;
    Currency OwnPayments;   // the office's own open credits of the borrower
    Currency CreditPayment; // this credit's average monthly payment
    int LoadTenths = 0;
    bool NoticeHanded = false;
    TDateTime WorkedAt = 0;
    QString Login;
    QString UserName;
};

// The total a schedule asks divided by its term, to the kopeck, halves up; nothing for no term.
Currency AverageMonthlyPayment(Currency scheduleTotal, int months);
// payments / income × 100 in tenths of a percent, halves up; nothing when the income is not positive.
std::optional<int> DebtLoadTenths(Currency monthlyPayments, Currency income);
// "52,3 %" in the locale's form.
QString DebtLoadText(int tenths, const QLocale &locale = QLocale());

// The rule in force on the date (the latest row not after it), or none before the first row.
std::optional<TDebtLoadRule> DebtLoadRuleOn(const TDebtLoadSettings &settings, TDateTime date);
// Whether a credit of this size contracted on this date needs the figure.
bool DebtLoadRequired(const TDebtLoadSettings &settings, Currency creditSize, TDateTime contractDate);
// Whether the figure needs the borrower's signed notice on the date (strictly above the limit).
bool DebtLoadNoticeRequired(const TDebtLoadSettings &settings, int tenths, TDateTime contractDate);
// Why the source may not be relied on for the credit; empty when it may.
QString IncomeSourceProblem(const TDebtLoadSettings &settings, TIncomeSource source, Currency creditSize,
                            TDateTime contractDate);
// Why the settings cannot be kept as they stand; empty when they can.
QString DebtLoadSettingsProblem(const TDebtLoadSettings &settings);

} // namespace quorvan
