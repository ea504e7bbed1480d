#pragma once

#include "Value.h"

#include <QLocale>
#include <QString>

namespace report {

// How a value turns into the text printed on a page. Written in templates as a short word with an
// optional number of decimals ("number:2", "money", "date", "dateLong", "percent:1").
class TDisplayFormat {
public:
    enum class Kind { General, Number, Money, Date, DateLong, Percent };

    TDisplayFormat() = default;
    // Throws EReportError with a Russian message on an unknown format word.
    static TDisplayFormat Parse(const QString &text);
    static bool IsValid(const QString &text);

    QString Format(const TValue &value, bool hideZeros = false, const QString &nullText = QString()) const;

    // The locale numbers are printed in: the user's, or Russian where none is set (the C locale).
    static QLocale PrintLocale();
    // A number with thousands grouped and a fixed count of decimals in the print locale
    // ("3 451 006,34" in Russian). Money is rounded half away from zero on its exact value.
    static QString GroupedNumber(double value, int decimals);
    static QString GroupedMoney(qint64 tenThousandths, int decimals = 2);

private:
    Kind m_kind = Kind::General;
    int m_decimals = 0;
};

} // namespace report
