#pragma once

#include "Query.h"

#include <QString>
#include <QStringList>

namespace quorvan {

// The longest text a box may take: what the database keeps of a text field.
constexpr int MaxTypedTextLength = TQuery::MaxTextLength;

// The borrowers list's name filter: a surname passes when it starts with the typed text,
// regardless of case and of the dots over Ё. A space moves on to the name and another to the
// patronymic: "Ильин Л" is the surname Ильин with a name starting with Л. It runs over the rows
// already read, so both engines filter alike and a keystroke costs no query.
class TNameFilter {
public:
    explicit TNameFilter(const QString &typed);

    // Nothing typed: every row passes.
    bool IsEmpty() const { return m_parts.isEmpty(); }
    // The parts typed before the last are whole (a surname, a name); the last is a beginning.
    bool Matches(const QString &surname, const QString &name = QString(), const QString &patronymic = QString()) const;

    // The form both sides are compared in: case-folded, ё as е.
    static QString Key(const QString &text);

private:
    QStringList m_parts;
};

} // namespace quorvan
