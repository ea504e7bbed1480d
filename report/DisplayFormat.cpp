#include "DisplayFormat.h"

#include "EReportError.h"

#include <QLocale>

namespace report {

namespace {

const char *const monthsGenitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                      "июля",   "августа", "сентября", "октября", "ноября", "декабря"};

} // namespace

QLocale TDisplayFormat::printLocale()
{
    QLocale locale;
    if (locale.language() == QLocale::C) {
        locale = QLocale(QLocale::Russian, QLocale::Russia);
    }
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

QString TDisplayFormat::groupedNumber(double value, int decimals)
{
    const QLocale locale = printLocale();
    QString s = locale.toString(value, 'f', decimals);
    // Where the locale groups with a blank (Russian: a no-break one), print a plain space: a
    // no-break space would be invisible in the designer and surprise whoever edits the template.
    const QString group = locale.groupSeparator();
    if (group.size() == 1 && group.at(0).isSpace()) {
        s.replace(group, QStringLiteral(" "));
    }
    return s;
}

QString TDisplayFormat::groupedMoney(qint64 tenThousandths, int decimals)
{
    return groupedNumber(TValue::roundedMoney(tenThousandths, decimals), decimals);
}

TDisplayFormat TDisplayFormat::parse(const QString &text)
{
    TDisplayFormat f;
    const QString s = text.trimmed();
    if (s.isEmpty())
        return f;
    const QString word = s.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString digits = s.section(QLatin1Char(':'), 1).trimmed();
    bool hasDigits = s.contains(QLatin1Char(':'));
    bool ok = true;
    int decimals = hasDigits ? digits.toInt(&ok) : -1;
    if (!ok || (hasDigits && (decimals < 0 || decimals > 10)))
        throw EReportError(QStringLiteral("Неверное число знаков в формате «%1».").arg(text));
    if (word == QLatin1String("number")) {
        f.m_kind = Kind::Number;
        f.m_decimals = decimals < 0 ? 0 : decimals;
    } else if (word == QLatin1String("money")) {
        f.m_kind = Kind::Money;
        f.m_decimals = decimals < 0 ? 2 : decimals;
    } else if (word == QLatin1String("percent")) {
        f.m_kind = Kind::Percent;
        f.m_decimals = decimals < 0 ? 0 : decimals;
    } else if (word == QLatin1String("date") && !hasDigits) {
        f.m_kind = Kind::Date;
    } else if (word == QLatin1String("dateLong") && !hasDigits) {
        f.m_kind = Kind::DateLong;
    } else if (word == QLatin1String("general") && !hasDigits) {
        f.m_kind = Kind::General;
    } else {
        throw EReportError(QStringLiteral("Неизвестный формат «%1»: допустимы number, money, date, dateLong, "
                                          "percent.")
                               .arg(text));
    }
    return f;
}

bool TDisplayFormat::isValid(const QString &text)
{
    try {
        parse(text);
        return true;
    } catch (const EReportError &) {
        return false;
    }
}

QString TDisplayFormat::format(const TValue &value, bool hideZeros, const QString &nullText) const
{
    if (value.isNull())
        return nullText;
    if (hideZeros && value.isNumeric() && value.asDouble() == 0.0)
        return QString();
    switch (m_kind) {
    case Kind::General:
        return value.kind() == TValue::Kind::Money ? groupedMoney(value.asMoneyRaw()) : value.toText();
    case Kind::Number:
    case Kind::Money:
        if (!value.isNumeric() && value.kind() != TValue::Kind::Text)
            return value.toText();
        if (value.kind() == TValue::Kind::Money)
            return groupedMoney(value.asMoneyRaw(), m_decimals);
        return groupedNumber(value.asDouble(), m_decimals);
    case Kind::Percent:
        return groupedNumber(value.asDouble(), m_decimals) + QStringLiteral(" %");
    case Kind::Date: {
        const QDateTime d = value.asDateTime();
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : value.toText();
    }
    case Kind::DateLong: {
        const QDateTime d = value.asDateTime();
        if (!d.isValid())
            return value.toText();
        return QStringLiteral("%1 %2 %3 г.")
            .arg(d.date().day())
            .arg(QString::fromUtf8(monthsGenitive[d.date().month() - 1]))
            .arg(d.date().year());
    }
    }
    return value.toText();
}

} // namespace report
