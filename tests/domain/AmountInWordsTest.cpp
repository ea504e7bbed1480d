/*
 * Checks the spelling of money amounts in Russian words, from whole sums down to the pieces they
 * are built of. One table runs AmountInWords() over raw currency values, covering word endings,
 * gender, signs, rounding and the largest value. The second test calls SpellTriad() and
 * SpellInteger() directly, where gaps and trailing spaces can be seen.
 */
#include "AmountInWords.h"

#include <gtest/gtest.h>

using namespace quorvan;

TEST(AmountInWordsTest, SpellsRublesAndKopecks)
{
    // Raw values are ten-thousandths of a ruble, so 10000 is one ruble and 100 one kopeck. Endings
    // follow the last two digits: 11 takes «рублей» but 21 takes «рубль». Kopecks are always two
    // digits, and a minus stays even when the ruble part is zero.
    const struct {
        std::int64_t raw;
        const char *words;
    } cases[] = {
        {0, "Ноль рублей 00 копеек"},
        {100, "Ноль рублей 01 копейка"},
        {10000, "Один рубль 00 копеек"},
        {25000, "Два рубля 50 копеек"},
        {111100, "Одиннадцать рублей 11 копеек"},
        {212100, "Двадцать один рубль 21 копейка"},
        {1010500, "Сто один рубль 05 копеек"},
        {10000000, "Одна тысяча рублей 00 копеек"},
        {20000000, "Две тысячи рублей 00 копеек"},
        {50000000, "Пять тысяч рублей 00 копеек"},
        {110000000, "Одиннадцать тысяч рублей 00 копеек"},
        {210000000, "Двадцать одна тысяча рублей 00 копеек"},
        {1120000000, "Сто двенадцать тысяч рублей 00 копеек"},
        {12345678900, "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь рублей 89 копеек"},
        {20000000000000, "Два миллиарда рублей 00 копеек"},
        {10000010000, "Один миллион один рубль 00 копеек"},
        {-55000, "Минус пять рублей 50 копеек"},
        {-5000, "Минус ноль рублей 50 копеек"},
        {12345600, "Одна тысяча двести тридцать четыре рубля 56 копеек"},
        {1130000, "Сто тринадцать рублей 00 копеек"},
        {140000, "Четырнадцать рублей 00 копеек"},
        {9990000000000000, "Девятьсот девяносто девять миллиардов рублей 00 копеек"},
        {50000000000000000, "Пять триллионов рублей 00 копеек"},
        {INT64_MAX, "Девятьсот двадцать два триллиона триста тридцать семь миллиардов двести три миллиона "
                    "шестьсот восемьдесят пять тысяч четыреста семьдесят семь рублей 58 копеек"},
        // Halves of a kopeck round away from zero from the exact value, never from a lossy double.
        {100050, "Десять рублей 01 копейка"},
        {10050, "Один рубль 01 копейка"},
        {26750, "Два рубля 68 копеек"},
        {26749, "Два рубля 67 копеек"},
        {-10050, "Минус один рубль 01 копейка"},
    };
    for (const auto &c : cases) {
        // The raw value is printed on failure, since it identifies the row.
        EXPECT_EQ(AmountInWords(Currency::fromRaw(c.raw)).toStdString(), std::string(c.words)) << c.raw;
    }
}

TEST(AmountInWordsTest, TriadsAndIntegers)
{
    EXPECT_EQ(SpellTriad(QLatin1Char('0'), QLatin1Char('1'), QLatin1Char('0'), Gender::Masculine),
              QStringLiteral("десять "));
    // A triad of zeros gives nothing, not «ноль», so empty groups vanish from longer numbers such
    // as 1000000.
    EXPECT_EQ(SpellTriad(QLatin1Char('0'), QLatin1Char('0'), QLatin1Char('0'), Gender::Masculine), QString());
    EXPECT_EQ(SpellTriad(QLatin1Char('2'), QLatin1Char('0'), QLatin1Char('2'), Gender::Feminine),
              QStringLiteral("двести две "));
    // The number is passed as text, which lets it carry a minus in front of zero.
    EXPECT_EQ(SpellInteger(QStringLiteral("-0")), QStringLiteral("минус ноль"));
    EXPECT_EQ(SpellInteger(QStringLiteral("1000000")), QStringLiteral("один миллион "));
    // Thousands are feminine and millions masculine, so the same digit 1 becomes «одна» in one
    // group and «один» in the other.
    EXPECT_EQ(SpellInteger(QStringLiteral("1001000")), QStringLiteral("один миллион одна тысяча "));
}
