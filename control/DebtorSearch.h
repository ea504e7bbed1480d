#pragma once

#include <QString>
#include <set>

namespace quorvan {

class TConnection;

// Finding a borrower by what a caller says instead of a surname: the passport's series and number
// (with or without blanks, or the number alone), a telephone in any form (the last ten digits are
// compared, so 8 and +7 meet), a contract number or a part of it, a part of the address.
class TDebtorSearch {
public:
    explicit TDebtorSearch(TConnection &connection) : m_connection(connection) {}

    // The borrowers any key matches; none for an empty text.
    std::set<int> Find(const QString &text);

    static QString Digits(const QString &text);
    // The last ten digits of a telephone number; empty when it has fewer.
    static QString PhoneKey(const QString &text);
    // Case folded, Ё as Е, every run of blanks and punctuation one blank: how texts are compared.
    static QString SearchKey(const QString &text);
    static bool PhoneMatches(const QString &stored, const QString &typed);

private:
    TConnection &m_connection;
};

} // namespace quorvan
