/*
 * Spells sums of money in Russian words. AmountInWords rounds the amount to kopecks, splits off
 * the rubles as a digit string and passes it to SpellInteger, which cuts it into groups of three
 * digits and spells each with SpellTriad. Word endings come from tables picked by the last digit
 * of the number, with the numbers from 11 to 19 treated as a case of their own. The spelled pieces
 * carry a trailing space so that they can be joined directly; AmountInWords trims the last one.
 */
#include "AmountInWords.h"

namespace quorvan {

namespace {

const char *const kHundreds[10] = {"",         "сто ",      "двести ",  "триста ",    "четыреста ",
                                   "пятьсот ", "шестьсот ", "семьсот ", "восемьсот ", "девятьсот "};
const char *const kTens[10] = {"",           "десять ",     "двадцать ",  "тридцать ",    "сорок ",
                               "пятьдесят ", "шестьдесят ", "семьдесят ", "восемьдесят ", "девяносто "};
const char *const kUnitsMasculine[10] = {"",      "один ",  "два ",  "три ",    "четыре ",
                                         "пять ", "шесть ", "семь ", "восемь ", "девять "};
const char *const kUnitsFeminine[10] = {"",      "одна ",  "две ",  "три ",    "четыре ",
                                        "пять ", "шесть ", "семь ", "восемь ", "девять "};
// Stems for 11 to 19, completed with "надцать": "пят" gives "пятнадцать". Ten itself comes from
// kTens.
const char *const kTeenStems[10] = {"", "один", "две", "три", "четыр", "пят", "шест", "сем", "восем", "девят"};

struct Order {
    Gender gender;
    const char *word;
};
// Indexed by triad from the right. The gender selects both the unit words and the endings: "одна
// тысяча" but "один миллион".
const Order kOrders[6] = {{Gender::Masculine, ""},         {Gender::Feminine, "тысяч"},
                          {Gender::Masculine, "миллион"},  {Gender::Masculine, "миллиард"},
                          {Gender::Masculine, "триллион"}, {Gender::Masculine, "квадраллион"}};

// Endings by deciding digit 0, 1, 2, 3, 4 and 5–9 (index 5).
const char *const kMasculineOrderEndings[6] = {"ов ", " ", "а ", "а ", "а ", "ов "};
const char *const kFeminineOrderEndings[6] = {" ", "а ", "и ", "и ", "и ", " "};
const char *const kRubleEndings[6] = {"ей", "ь", "я", "я", "я", "ей"};
const char *const kKopeckEndings[6] = {"ек", "йка", "йки", "йки", "йки", "ек"};

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Maps a digit to its place in the ending tables; 5 to 9 share the last one. Columns 0 and 5 hold
// equal endings in all four tables.
int column(int decidingDigit)
{
    return decidingDigit >= 5 ? 5 : decidingDigit;
}

// The teens take the plural form for many, whatever their last digit.
int DecidingDigit(const QString &digits)
{
    if (digits.isEmpty()) {
        return 0;
    }
    // "11" and "112" return 0 and so take "рублей", while "21" returns 1 and takes "рубль".
    if (digits.size() >= 2 && digits.at(digits.size() - 2) == QLatin1Char('1')) {
        return 0;
    }
    const int d = digits.at(digits.size() - 1).digitValue();
    return d < 0 ? 0 : d;
}

int digit(QChar ch)
{
    const int d = ch.digitValue();
    return d < 0 ? 0 : d;
}

} // namespace

QString SpellTriad(QChar hundreds, QChar tens, QChar units, Gender gender)
{
    const int h = digit(hundreds);
    const int t = digit(tens);
    const int un = digit(units);
    QString middle;
    if (t == 1 && un > 0) {
        middle = u(kTeenStems[un]) + u("надцать ");
    } else {
        middle = u(kTens[t]) + u(gender == Gender::Feminine ? kUnitsFeminine[un] : kUnitsMasculine[un]);
    }
    return u(kHundreds[h]) + middle;
}

// Accepts an optional leading minus and digits. Six triads are read, so digits beyond the
// eighteenth from the right do not reach the result.
QString SpellInteger(const QString &input)
{
    QString digits = input;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative) {
        digits.remove(0, 1);
    }
    QString result;
    const int triads = static_cast<int>((digits.size() + 2) / 3);
    for (int i = 0; i < triads && i < 6; ++i) {
        const int end = static_cast<int>(digits.size()) - 3 * i;
        const int start = end - 3;
        // The leftmost group may be short: for "1234567" the third pass has end 1 and start -2,
        // takes "1" and pads it to "001".
        QString triad = digits.mid(start < 0 ? 0 : start, start < 0 ? end : 3);
        triad = triad.rightJustified(3, QLatin1Char('0'));
        const Order &order = kOrders[i];
        // A zero triad gets no order word, so 1000000 is "один миллион" with no thousands named.
        if (i > 0 && triad != QLatin1String("000")) {
            const int decide = triad.at(1) == QLatin1Char('1') ? 0 : digit(triad.at(2));
            const char *ending = order.gender == Gender::Feminine ? kFeminineOrderEndings[column(decide)]
                                                                  : kMasculineOrderEndings[column(decide)];
            result.prepend(u(order.word) + u(ending));
        }
        // Triads are walked from the right, so each is put in front of the text, and its number
        // goes in after its order word to stand before it.
        result.prepend(SpellTriad(triad.at(0), triad.at(1), triad.at(2), order.gender));
    }
    if (result.isEmpty()) {
        result = u("ноль");
    }
    if (negative) {
        result.prepend(u("минус "));
    }
    return result;
}

QString AmountInWords(Currency amount)
{
    // Kopecks come from the exact four-decimal value, halves away from zero.
    const std::int64_t kopecks = amount.roundedKopecks();
    const std::uint64_t mag = kopecks < 0 ? static_cast<std::uint64_t>(-kopecks) : static_cast<std::uint64_t>(kopecks);
    QString rubles = QString::number(static_cast<qulonglong>(mag / 100));
    // The sign is kept apart from the quotient, so -0.50 becomes "-0" and reads "Минус ноль рублей
    // 50 копеек".
    if (kopecks < 0) {
        rubles.prepend(QLatin1Char('-'));
    }
    // Padding to two digits also serves DecidingDigit: "05" gives 5 and "копеек", "01" gives 1 and
    // "копейка".
    const QString kop = QStringLiteral("%1").arg(static_cast<qulonglong>(mag % 100), 2, 10, QLatin1Char('0'));

    QString result = SpellInteger(rubles);
    while (result.endsWith(QLatin1Char(' '))) {
        result.chop(1);
    }
    result += u(" рубл") + u(kRubleEndings[column(DecidingDigit(rubles))]) + QLatin1Char(' ') + kop + u(" копе")
              + u(kKopeckEndings[column(DecidingDigit(kop))]);
    if (!result.isEmpty()) {
        result[0] = result.at(0).toUpper();
    }
    return result;
}

} // namespace quorvan
