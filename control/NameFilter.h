#pragma once

#include "Query.h"

#include <QString>

namespace quorvan {

// The longest text a box may take: what the database keeps of a text field.
constexpr int MaxTypedTextLength = TQuery::MaxTextLength;

// The borrowers list's surname filter: a surname passes when it starts with the whole typed text,
// regardless of case and of the dots over Ё. It runs over the rows already read, so both engines
// filter alike and a keystroke costs no query.
class TNameFilter {
public:
    explicit TNameFilter(const QString &typed);

    // Nothing typed: every row passes.
    bool IsEmpty() const { return m_key.isEmpty(); }
    bool Matches(const QString &surname) const;

    // The form both sides are compared in: case-folded, ё as е.
    static QString Key(const QString &text);

private:
    QString m_key;
};

} // namespace quorvan
