#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace report {

// Writes a template in the one canonical form: a file saved, loaded and saved again is byte-equal.
class TTemplateWriter {
public:
    static QByteArray ToXml(const TReportTemplate &tpl);
    // Writes through a temporary file so that a failed save never leaves half a template behind.
    static void Save(const TReportTemplate &tpl, const QString &path);
};

} // namespace report
