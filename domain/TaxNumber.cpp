/*
 * Checks a person's tax number and birth date, returning a message for the user in Russian, or an
 * empty string when there is nothing to object to. Blank input counts as no problem, so a required
 * field has to be enforced by the caller.
 */
#include "TaxNumber.h"

namespace quorvan {

namespace {

// The weighted sum of the digits before a check digit, modulo 11 and then 10.
int checkDigit(const QString &digits, const int *weights, int count)
{
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += weights[i] * digits[i].digitValue();
    }
    // A remainder of 10 becomes 0, since the check digit is a single character.
    return sum % 11 % 10;
}

} // namespace

QString PersonalInnProblem(const QString &inn)
{
    if (inn.isEmpty()) {
        return QString();
    }
    // The length and digit tests must come first: the check below reads positions 10 and 11 and
    // adds up digit values.
    if (inn.size() != 12) {
        return QStringLiteral("ИНН физического лица — 12 цифр, введено знаков: %1.").arg(inn.size());
    }
    for (const QChar c : inn) {
        if (c < u'0' || c > u'9') {
            return QStringLiteral("В ИНН могут быть только цифры.");
        }
    }
    static const int first[] = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    // The second sum also covers the first check digit. For 1234567890 the first sum is 257,
    // giving 4; with that 4 appended the second is 282, giving 7.
    static const int second[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    if (checkDigit(inn, first, 10) != inn[10].digitValue() || checkDigit(inn, second, 11) != inn[11].digitValue()) {
        return QStringLiteral("ИНН %1 не проходит проверку контрольных цифр: проверьте, не ошибка ли в нём.").arg(inn);
    }
    return QString();
}

QString BirthDateProblem(const QDate &birth, const QDate &today)
{
    if (!birth.isValid()) {
        return QString();
    }
    // A birth date equal to today is accepted.
    if (birth > today) {
        return QStringLiteral("Дата рождения %1 ещё не наступила.").arg(birth.toString(QStringLiteral("dd.MM.yyyy")));
    }
    if (birth.year() < 1900) {
        return QStringLiteral("Дата рождения %1 раньше 1900 года.").arg(birth.toString(QStringLiteral("dd.MM.yyyy")));
    }
    return QString();
}

} // namespace quorvan
