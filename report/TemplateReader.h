#pragma once

#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace report {

// Reads a template file. Anything that is not a template of our format ends in EReportError with a
// Russian message naming the file; nothing is expanded or fetched on the file's behalf.
class TTemplateReader {
public:
    static constexpr qint64 MaxFileSize = 8 * 1024 * 1024;
    static constexpr int MaxDepth = 8;

    static TReportTemplate Load(const QString &path);
    // displayName names the source in messages; folder is where images are looked up.
    static TReportTemplate Parse(const QByteArray &data, const QString &displayName, const QString &folder = QString());
};

} // namespace report
