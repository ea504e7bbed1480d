// How the server's answers are read: type codes, date texts and values in the file's forms.
#include "PostgresDialect.h"

#include "PgClient.h"
#include "Win1251.h"

#include <QDate>
#include <QTime>
#include <cstdlib>
#include <cstring>

namespace quorvan {

// Both the column kinds TQuery reports and the way ReadValue parses a text follow from this
// choice. Every numeric or floating result counts as money, computed ones included; a type not
// listed is read as text.
FieldKind TPostgresDialect::KindOfType(unsigned typeCode)
{
    switch (typeCode) {
    case PgType::Int4:
    case PgType::Int8:
        return FieldKind::Integer;
    case PgType::Int2: // the flags
    case PgType::Bool:
        return FieldKind::Boolean;
    case PgType::Numeric:
    case PgType::Float4:
    case PgType::Float8:
        return FieldKind::Money;
    case PgType::Timestamp:
    case PgType::TimestampTz:
    case PgType::Date:
        return FieldKind::DateTime;
    default:
        return FieldKind::String;
    }
}

// Returns 0 for a text that does not parse or names an impossible date or time. A date alone means
// midnight, and whatever follows the fraction, such as a zone offset, is ignored.
TDateTime TPostgresDialect::ReadDateTime(const char *text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    const char *p = text;
    // Reads at most the given number of digits and fails if there is none, so it stops at the
    // closing zero byte.
    auto number = [&p](int digits, int &target) {
        int value = 0;
        int read = 0;
        while (read < digits && std::isdigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + (*p - '0');
            ++p;
            ++read;
        }
        target = value;
        return read > 0;
    };
    if (!number(4, year) || *p++ != '-' || !number(2, month) || *p++ != '-' || !number(2, day)) {
        return 0;
    }
    if (*p == ' ' || *p == 'T') {
        ++p;
        if (!number(2, hour) || *p++ != ':' || !number(2, minute)) {
            return 0;
        }
        if (*p == ':') {
            ++p;
            number(2, second);
        }
        if (*p == '.') {
            ++p;
            // Fractions come without trailing zeros: ".5" is 500 ms.
            int scale = 100;
            // In ".1234" the scale runs 100, 10, 1, 0: the result is 123 ms, and digits after the
            // third add nothing.
            while (std::isdigit(static_cast<unsigned char>(*p))) {
                ms += (*p - '0') * scale;
                scale /= 10;
                ++p;
            }
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid()) {
        return 0;
    }
    // Not through a local QDateTime: its time-zone lookup per value was most of the time of
    // reading a long report.
    return DateAndTimeToDateTime(date, time);
}

// Expects a value that is not NULL; TQuery::Value checks that first. Money that cannot be parsed
// becomes a default Currency.
TFieldValue TPostgresDialect::ReadValue(FieldKind kind, unsigned typeCode, const char *text, int length)
{
    switch (kind) {
    case FieldKind::Integer:
        return TFieldValue(static_cast<qint64>(std::strtoll(text, nullptr, 10)));
    case FieldKind::Money:
        return TFieldValue(Currency::fromStoredText(QString::fromLatin1(text, length)).value_or(Currency()));
    case FieldKind::DateTime:
        return TFieldValue(ReadDateTime(text));
    case FieldKind::Boolean:
        // Flags arrive in two forms: a real boolean as "t" or "f", a smallint as a number.
        if (typeCode == PgType::Bool) {
            return TFieldValue(text[0] == 't');
        }
        return TFieldValue(std::strtoll(text, nullptr, 10) != 0);
    case FieldKind::String:
        break;
    }
    // The session's client encoding is WIN1251, so the bytes are decoded from that code page.
    return TFieldValue(Win1251::decode(QByteArray(text, length)));
}

} // namespace quorvan
