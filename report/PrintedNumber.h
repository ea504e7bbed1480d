#pragma once

#include <QLocale>
#include <QString>

namespace report {

// The locale numbers print in: the reader's, Russian where the system names none.
QLocale PrintLocale();
// A number with thousands grouped and a fixed count of decimals in the print locale
// ("3 451 006,34" in Russian).
QString GroupedNumber(double value, int decimals);

} // namespace report
