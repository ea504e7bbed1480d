#pragma once

#include "DateTime.h"

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>
#include <cstdint>
#include <optional>

namespace quorvan {

// The rows of a dated settings table as a person types them: a day and a figure per row.
using TTypedRows = QList<QPair<QString, QString>>;

// A decimal with at most `decimals` places ("0,8", "180.5") as a whole count of its last place.
std::optional<std::int64_t> ParseFixed(QString text, int decimals);
QString FixedText(std::int64_t units, int decimals, const QLocale &locale);
// "ДД.ММ.ГГГГ", the form the tables show.
std::optional<TDateTime> ParseDay(const QString &text);
QString DayText(TDateTime day);

} // namespace quorvan
