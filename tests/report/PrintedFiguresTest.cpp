// Money on paper: a column adds up to the total printed under it, and amounts are grouped by
// thousands in the reader's locale.

#include "DisplayFormat.h"
#include "PrintedColumn.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace report;

namespace {

using Column = std::vector<std::optional<qint64>>;

// Adds stored units of a ten-thousandth; an empty row counts as zero.
qint64 SumOf(const Column &column)
{
    qint64 sum = 0;
    for (const auto &v : column) {
        sum += v.value_or(0);
    }
    return sum;
}

// Restores the default locale a test changed, also when it fails.
struct LocaleScope {
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved); }
    // Members are initialised before the constructor's body runs, so this default-constructed
    // QLocale holds the old default by the time setDefault() replaces it.
    const QLocale saved;
};

} // namespace

TEST(PrintedFigures, ColumnAddsUpToItsRoundedTotalOnTheLastRow)
{
    struct Case {
        const char *label;
        Column values;
        Column expected;
    };
    const Column twelve(12, qint64(92634506));
    // The exact sum 1111614072 rounds to 1111614100. Eleven rows at 92634500 leave 92634600 for
    // the last, ten units of a kopeck's hundred above its own value rounded up or down would not
    // do: the row takes the whole difference.
    Column twelvePrinted(12, qint64(92634500));
    twelvePrinted.back() = 92634600; // 111 161,41 − 11 × 9 263,45
    // Halves round away from zero: three rows of 50 would print 300, but their sum 150 rounds to
    // 200, so the last row drops to 0. For the negative rows -24690 becomes -24700, leaving
    // -12400. Empty rows stay empty and do not take the difference.
    const Case cases[] = {
        {"twelve instalments of 9 263,4506", twelve, twelvePrinted},
        {"already whole kopecks: nothing moves", {1000000, 2500, 123400}, {1000000, 2500, 123400}},
        {"half kopecks: rows up, the total up once", {50, 50, 50}, {100, 100, 0}},
        {"negative rows", {-12345, -12345}, {-12300, -12400}},
        {"the last row with a value carries it", {33333, 33333, std::nullopt}, {33300, 33400, std::nullopt}},
        {"one row is its own total", {92634506}, {92634500}},
        {"no rows", {}, {}},
        {"only empty rows", {std::nullopt, std::nullopt}, {std::nullopt, std::nullopt}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const Column printed = TPrintedColumn::Addends(c.values);
        EXPECT_EQ(printed, c.expected);
        // The rule behind the table: printed rows add up to the rounded exact sum, not to the sum
        // of rounded rows.
        EXPECT_EQ(SumOf(printed), TPrintedColumn::Rounded(SumOf(c.values)));
        for (const auto &v : printed) {
            if (v) {
                EXPECT_EQ(*v % 100, 0) << "every printed row is whole kopecks";
            }
        }
    }
    EXPECT_EQ(TPrintedColumn::Rounded(SumOf(twelve)), qint64(1111614100)) << "111 161,41";
    EXPECT_EQ(TDisplayFormat::GroupedMoney(SumOf(TPrintedColumn::Addends(twelve))), QStringLiteral("111 161,41"));
    // With four decimals nothing is rounded, so there is no difference to move.
    EXPECT_EQ(TPrintedColumn::Addends({123456, 7}, 4), (Column{123456, 7})) << "four decimals print as stored";
}

TEST(PrintedFigures, MoneyIsGroupedByThousandsInTheReadersLocale)
{
    struct Case {
        QLocale locale;
        const char *money;
        const char *general;
    };
    const Case cases[] = {
        {QLocale::c(), "3 451 006,34", "1 802 353,00"}, // no locale set: Russian
        {QLocale(QLocale::Russian, QLocale::Russia), "3 451 006,34", "1 802 353,00"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3,451,006.34", "1,802,353.00"},
        {QLocale(QLocale::German, QLocale::Germany), "3.451.006,34", "1.802.353,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set inside the loop, so the old default is back before the next case starts.
        LocaleScope scope(c.locale);
        EXPECT_EQ(TDisplayFormat::Parse(QStringLiteral("money")).Format(TValue::Money(34510063400)),
                  QString::fromUtf8(c.money));
        // Money without a format and money joined into a text print the same way.
        EXPECT_EQ(TDisplayFormat().Format(TValue::Money(18023530000)), QString::fromUtf8(c.general));
        EXPECT_EQ(TValue::Money(18023530000).ToText(), QString::fromUtf8(c.general));
    }
}
