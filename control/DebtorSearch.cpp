#include "DebtorSearch.h"

#include "DebtorSearchQueries.h"
#include "NameFilter.h"

#include <QRegularExpression>

namespace quorvan {

QString TDebtorSearch::Digits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        }
    }
    return digits;
}

QString TDebtorSearch::PhoneKey(const QString &text)
{
    const QString digits = Digits(text);
    return digits.size() >= 10 ? digits.right(10) : QString();
}

QString TDebtorSearch::SearchKey(const QString &text)
{
    QString key = TNameFilter::Key(text);
    for (QChar &c : key) {
        if (!c.isLetterOrNumber() && c != u'/' && c != u'-') {
            c = u' ';
        }
    }
    return key.simplified();
}

bool TDebtorSearch::PhoneMatches(const QString &stored, const QString &typed)
{
    const QString key = PhoneKey(typed);
    if (key.isEmpty()) {
        return false;
    }
    // The box may hold several numbers, separated by commas or semicolons.
    for (const QString &one : stored.split(QRegularExpression(QStringLiteral("[,;]")))) {
        if (PhoneKey(one) == key) {
            return true;
        }
    }
    return false;
}

std::set<int> TDebtorSearch::Find(const QString &text)
{
    std::set<int> found;
    const QString key = SearchKey(text);
    if (key.isEmpty()) {
        return found;
    }
    const QString digits = Digits(text);
    const bool allDigits = !digits.isEmpty() && Digits(key) == QString(key).remove(u' ').remove(u'-');
    TDebtorSearchQueries queries(m_connection);
    queries.ReadDebtors([&](const TDebtorSearchQueries::DebtorRow &r) {
        // The passport: series and number together, or the number alone.
        if (allDigits && digits.size() >= 6
            && (digits == Digits(r.PassportSeries + r.PassportNumber) || digits == Digits(r.PassportNumber))) {
            found.insert(r.DebtorID);
            return;
        }
        if (allDigits && PhoneMatches(r.Telephone, text)) {
            found.insert(r.DebtorID);
            return;
        }
        // A part of the address, three characters at least, so a house number alone finds nobody.
        if (key.size() >= 3) {
            const QString address =
                SearchKey(QStringList{r.Region, r.District, r.City, r.Street, r.Building, r.Flat}.join(u' '));
            if (address.contains(key)) {
                found.insert(r.DebtorID);
            }
        }
    });
    queries.ReadContracts([&](int debtorId, const QString &contract) {
        if (SearchKey(contract).contains(key)) {
            found.insert(debtorId);
        }
    });
    return found;
}

} // namespace quorvan
