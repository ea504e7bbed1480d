#pragma once

#include "PreparedReport.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

namespace report {

// Paints prepared pages on any device by scaling the millimetre display list.
class TPagePainter {
public:
    // Paints page with its top-left corner at the painter's origin; pixelsPerMm is the target's scale.
    static void Paint(QPainter &painter, const TPreparedReport &report, int page, double pixelsPerMm);
    static QImage RenderPage(const TPreparedReport &report, int page, double dpi);
    // Throws EReportError with a Russian message when the file cannot be written.
    static void ExportPdf(const TPreparedReport &report, const QString &path, const QString &title = QString());
    // Pages are 1-based and inclusive; 0 for both prints everything.
    static void Print(const TPreparedReport &report, QPrinter &printer, int fromPage = 0, int toPage = 0);
};

} // namespace report
