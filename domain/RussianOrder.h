#pragma once

#include <QString>
#include <string_view>

namespace quorvan {

// Names sorted as a Russian reader expects them in a list: by letter regardless of case, Ё beside
// Е, Cyrillic before Latin, blanks and signs before digits before letters. Words equal by that
// rule go Е before Ё, then small letters before capitals, so the order is total and repeatable.
// The stored form is the Windows-1251 bytes, hence the byte overload; the database uses it as a
// collation, so both engines and the windows agree.
int CompareRussian(std::string_view left, std::string_view right);
int CompareRussian(const QString &left, const QString &right);

} // namespace quorvan
