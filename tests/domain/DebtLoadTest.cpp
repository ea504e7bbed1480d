// The debt-load rule as pure functions: the figure's arithmetic and rounding, the thresholds on
// both sides of each dated row, and a refused income source.

#include "DebtLoad.h"

#include <gtest/gtest.h>

using namespace quorvan;

namespace {

Currency rubles(const char *text)
{
    return *Currency::fromStoredText(QString::fromLatin1(text));
}

TDateTime day(int y, int m, int d)
{
    return DateToDateTime(QDate(y, m, d));
}

// As shipped: from 2024 a credit of 10 000 or more needs the figure, above 50 % the notice; from
// 2026 the income the borrower declares is not relied on.
TDebtLoadSettings shipped()
{
    TDebtLoadSettings settings;
    settings.Rules.append({day(2024, 1, 1), rubles("10000"), 500, 800});
    settings.Bans.append({day(2026, 1, 1), TIncomeSource::Declared, Currency()});
    return settings;
}

} // namespace

TEST(DebtLoadTest, FigureIsPaymentsOverIncomeToATenthHalfUp)
{
    struct Case {
        const char *name;
        const char *payments;
        const char *income;
        int tenths;
    };
    const Case cases[] = {
        {"exactly half", "25000", "50000", 500},
        {"a kopeck short of 50,05 % stays 50,0", "25024.99", "50000", 500},
        {"50,05 % rounds up to 50,1", "25025", "50000", 501},
        {"50,1 % itself", "25050", "50000", 501},
        {"above the whole income", "61000", "50000", 1220},
        {"nothing to pay", "0", "50000", 0},
        {"one kopeck of income", "1", "0.01", 100000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DebtLoadTenths(rubles(c.payments), rubles(c.income)), std::optional<int>(c.tenths));
    }
    EXPECT_EQ(DebtLoadTenths(rubles("100"), Currency()), std::nullopt);
    EXPECT_EQ(DebtLoadTenths(rubles("100"), rubles("-1")), std::nullopt);
}

TEST(DebtLoadTest, AverageMonthlyPaymentIsTheScheduleOverItsTermToTheKopeckHalfUp)
{
    // 111 161,4133 over 12 months is 9 263,45111 a month; 100,005 over 1 rounds up.
    EXPECT_EQ(AverageMonthlyPayment(rubles("111161.4133"), 12), rubles("9263.45"));
    EXPECT_EQ(AverageMonthlyPayment(rubles("100.005"), 1), rubles("100.01"));
    EXPECT_EQ(AverageMonthlyPayment(rubles("100.0049"), 1), rubles("100"));
    EXPECT_EQ(AverageMonthlyPayment(rubles("1000"), 0), Currency());
}

TEST(DebtLoadTest, ThresholdsOnBothSidesOfEachDatedRow)
{
    const TDebtLoadSettings settings = shipped();
    struct Case {
        const char *name;
        const char *size;
        TDateTime date;
        bool required;
    };
    const Case cases[] = {
        {"the threshold itself", "10000", day(2024, 1, 1), true},
        {"a kopeck under it", "9999.99", day(2024, 6, 1), false},
        {"the day before the rule", "50000", day(2023, 12, 31), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DebtLoadRequired(settings, rubles(c.size), c.date), c.required);
    }
    // The notice: 50,0 % needs none, 50,1 % does; a later row with another limit takes over on its day.
    EXPECT_FALSE(DebtLoadNoticeRequired(settings, 500, day(2025, 1, 1)));
    EXPECT_TRUE(DebtLoadNoticeRequired(settings, 501, day(2025, 1, 1)));
    TDebtLoadSettings later = settings;
    later.Rules.append({day(2027, 1, 1), rubles("10000"), 400, 800});
    EXPECT_FALSE(DebtLoadNoticeRequired(later, 450, day(2026, 12, 31)));
    EXPECT_TRUE(DebtLoadNoticeRequired(later, 450, day(2027, 1, 1)));
}

TEST(DebtLoadTest, DeclaredIncomeIsRefusedFromTheBansDateOn)
{
    const TDebtLoadSettings settings = shipped();
    EXPECT_TRUE(IncomeSourceProblem(settings, TIncomeSource::Declared, rubles("15000"), day(2025, 12, 31)).isEmpty());
    const QString refused = IncomeSourceProblem(settings, TIncomeSource::Declared, rubles("15000"), day(2026, 1, 1));
    EXPECT_TRUE(refused.contains(QStringLiteral("заявлен заёмщиком"))) << refused.toStdString();
    EXPECT_TRUE(refused.contains(QStringLiteral("01.01.2026"))) << refused.toStdString();
    EXPECT_TRUE(
        IncomeSourceProblem(settings, TIncomeSource::RegionAverage, rubles("15000"), day(2026, 1, 1)).isEmpty());
    // A ban from an amount up leaves smaller credits alone.
    TDebtLoadSettings fromAmount;
    fromAmount.Bans.append({day(2026, 1, 1), TIncomeSource::Declared, rubles("50000")});
    EXPECT_TRUE(
        IncomeSourceProblem(fromAmount, TIncomeSource::Declared, rubles("49999.99"), day(2026, 2, 1)).isEmpty());
    EXPECT_FALSE(IncomeSourceProblem(fromAmount, TIncomeSource::Declared, rubles("50000"), day(2026, 2, 1)).isEmpty());
}

TEST(DebtLoadTest, SourceNamesReadBack)
{
    const QStringList names = IncomeSourceNames();
    ASSERT_EQ(names.size(), 4);
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(IncomeSourceOfName(names[i].toUpper()), std::optional(static_cast<TIncomeSource>(i)));
    }
    EXPECT_EQ(IncomeSourceOfName(QStringLiteral("со слов")), std::nullopt);
}
