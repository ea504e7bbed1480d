/*
 * Draws a prepared report's display list through QPainter, onto a screen, an image, a printer or a
 * PDF. Paint does the drawing; the other methods set up a device and work out its pixels per
 * millimetre. Sizes and positions stay in millimetres until Paint scales them. ExportPdf tries
 * TPdfFile first and paints only when that returns nothing; either way the finished bytes go
 * through TOutputFile::Write.
 */
#include "PagePainter.h"

#include "EReportError.h"
#include "OutputFile.h"
#include "PdfFile.h"
#include "TextMeasurer.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace report {

namespace {

QPageLayout LayoutFor(const TPreparedPage &page)
{
    // QPageSize gets the upright size and the orientation turns it: a page of 297 by 210 becomes
    // 210 by 297 with Landscape. The margins are zero because item positions count from the
    // paper's edge.
    const QSizeF size = page.size;
    const bool landscape = size.width() > size.height();
    const QPageSize ps(landscape ? size.transposed() : size, QPageSize::Millimeter);
    return QPageLayout(ps, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

} // namespace

void TPagePainter::Paint(QPainter &painter, const TPreparedReport &report, int pageIndex, double pixelsPerMm)
{
    if (pageIndex < 0 || pageIndex >= report.PageCount()) {
        return;
    }
    const TPreparedPage &page = report.pages.at(pageIndex);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Work in reference pixels: fonts were sized for them, so text comes out as it was measured.
    const double k = TTextMeasurer::PixelsPerMm;
    // Item positions are multiplied by k below, so one millimetre ends as k * pixelsPerMm / k,
    // which is pixelsPerMm device pixels.
    painter.scale(pixelsPerMm / k, pixelsPerMm / k);
    // A page repeats a few fonts and pens thousands of times: change the painter's state only when
    // it differs, which spares the PDF writer most of its font and pen switching.
    int currentFont = -2;
    QPen currentPen = painter.pen();
    auto usePen = [&](const QPen &pen) {
        if (pen != currentPen) {
            painter.setPen(pen);
            currentPen = pen;
        }
    };
    for (const TDrawItem &it : page.items) {
        switch (it.type) {
        case TDrawItem::Type::Text:
            if (it.font != currentFont) {
                painter.setFont(report.fonts.value(it.font));
                currentFont = it.font;
            }
            usePen(QPen(it.color.isValid() ? it.color : QColor(Qt::black)));
            painter.drawText(QPointF(it.baseline.x() * k, it.baseline.y() * k), it.text);
            break;
        case TDrawItem::Type::Line: {
            usePen(QPen(it.color.isValid() ? it.color : QColor(Qt::black), it.penWidth * k, it.penStyle, Qt::FlatCap));
            const QLineF line = LineOf(it);
            painter.drawLine(QLineF(line.p1() * k, line.p2() * k));
            break;
        }
        case TDrawItem::Type::Rect: {
            const QRectF r(it.bounds.topLeft() * k, it.bounds.size() * k);
            // The fill goes first: the outline straddles the edge, and its inner half would be
            // covered otherwise.
            if (it.fill.isValid()) {
                painter.fillRect(r, it.fill);
            }
            if (it.penWidth > 0 && it.color.isValid()) {
                usePen(QPen(it.color, it.penWidth * k, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        }
        case TDrawItem::Type::Image:
            painter.drawImage(QRectF(it.bounds.topLeft() * k, it.bounds.size() * k), report.images.value(it.image));
            break;
        }
    }
    // Takes back the scale as well as the pen and font. Without this the scales would multiply
    // from page to page when one painter draws them all.
    painter.restore();
}

QImage TPagePainter::RenderPage(const TPreparedReport &report, int page, double dpi)
{
    if (page < 0 || page >= report.PageCount()) {
        return QImage();
    }
    // At 96 dpi this is 3.78 pixels per millimetre, so a page 210 mm wide becomes 794 pixels, and
    // the image is marked with 3780 dots per metre.
    const double ppm = dpi / 25.4;
    const QSizeF mm = report.pages.at(page).size;
    QImage image(qRound(mm.width() * ppm), qRound(mm.height() * ppm), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    const int dpm = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    Paint(p, report, page, ppm);
    return image;
}

void TPagePainter::ExportPdf(const TPreparedReport &report, const QString &path, const QString &title)
{
    // Refused before the work of drawing, not after.
    const QString refused = TOutputFile::Problem(path);
    if (!refused.isEmpty()) {
        throw EReportError(refused);
    }
    QByteArray pdf = TPdfFile::Build(report, title);
    if (pdf.isEmpty()) {
        // A face that is not TrueType cannot be embedded by the direct writer: Qt's painter can.
        // It draws into memory, so the file is written by the same checked writes.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quorvan"));
        // The first page's layout must be set before begin, which opens that page. Later pages set
        // theirs before newPage for the same reason.
        if (report.PageCount() > 0) {
            writer.setPageLayout(LayoutFor(report.pages.first()));
        }
        QPainter painter;
        if (!painter.begin(&writer)) {
            throw EReportError(QStringLiteral("Не удалось записать файл PDF «%1».").arg(path));
        }
        const double ppm = writer.resolution() / 25.4;
        for (int i = 0; i < report.PageCount(); ++i) {
            if (i > 0) {
                writer.setPageLayout(LayoutFor(report.pages.at(i)));
                writer.newPage();
            }
            Paint(painter, report, i, ppm);
        }
        // The writer completes the document in the buffer only when the painter ends, so this must
        // come before pdf is written out.
        painter.end();
    }
    TOutputFile::Write(path, pdf);
}

void TPagePainter::Print(const TPreparedReport &report, QPrinter &printer, int fromPage, int toPage)
{
    if (report.PageCount() == 0) {
        return;
    }
    // Turns 1-based pages into indexes: 2 to 5 of a three-page report gives 1 to 2. A zero leaves
    // its end of the range open.
    const int first = fromPage > 0 ? fromPage - 1 : 0;
    const int last = toPage > 0 ? std::min(toPage, report.PageCount()) - 1 : report.PageCount() - 1;
    // Puts the origin at the paper's corner instead of the printable area's, which is where item
    // positions count from.
    printer.setFullPage(true);
    printer.setPageLayout(LayoutFor(report.pages.at(first)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        throw EReportError(QStringLiteral("Не удалось начать печать."));
    }
    const double ppm = printer.resolution() / 25.4;
    for (int i = first; i <= last; ++i) {
        if (i > first) {
            printer.setPageLayout(LayoutFor(report.pages.at(i)));
            printer.newPage();
        }
        Paint(painter, report, i, ppm);
    }
    painter.end();
}

} // namespace report
