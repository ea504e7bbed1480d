#include "PrintedNumber.h"

namespace report {

QLocale PrintLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::Russian, QLocale::Russia);
    }
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

QString GroupedNumber(double value, int decimals)
{
    const QLocale locale = PrintLocale();
    QString s = locale.toString(value, 'f', decimals);
    // Where the locale groups with a blank (Russian: a no-break one), print a plain space: a
    // no-break space would be invisible in the designer and surprise whoever edits the template.
    const QString group = locale.groupSeparator();
    if (group.size() == 1 && group.at(0).isSpace()) {
        s.replace(group, QStringLiteral(" "));
    }
    return s;
}

} // namespace report
