#pragma once

#include "PreparedReport.h"

#include <QByteArray>
#include <QString>

namespace report {

// Writes prepared pages as PDF directly: one content stream per page drawn in millimetres, the
// faces embedded as TrueType subsets, text placed from the same advances the layout measured.
// A list of thousands of rows comes out in a fraction of the time and size a general painter
// needs, and the text stays searchable and copyable (every font has its character map).
class TPdfFile {
public:
    // Empty when a face cannot be embedded this way (an outline format other than TrueType).
    static QByteArray Build(const TPreparedReport &report, const QString &title);
};

} // namespace report
