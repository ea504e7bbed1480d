#pragma once

#include "Currency.h"

#include <QString>

namespace quorvan {

enum class Gender { Masculine, Feminine };

// "Сто один рубль 05 копеек": the integer part spelled, the kopecks in figures.
QString AmountInWords(Currency amount);
QString SpellTriad(QChar hundreds, QChar tens, QChar units, Gender gender);
QString SpellInteger(const QString &digits);

} // namespace quorvan
