#pragma once

#include <QDate>
#include <QString>

namespace quorvan {

// A person's taxpayer number (ИНН): twelve digits, the last two check digits computed from the
// ones before them. Empty when the text is such a number or nothing at all; otherwise why not, in
// Russian.
QString PersonalInnProblem(const QString &inn);

// A date of birth a borrower can have on `today`: not in the future, not before 1900. Empty when
// it can; an invalid date (nothing given) is allowed.
QString BirthDateProblem(const QDate &birth, const QDate &today);

} // namespace quorvan
