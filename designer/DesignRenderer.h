#pragma once

#include "DesignLayout.h"
#include "PreparedReport.h"
#include "ReportTemplate.h"

#include <vector>

class QPainter;

namespace formvane {

// Draws the template's objects as they will print, through the engine's own band layout and page
// painter; fields show their names. Bands are laid out again only when they changed, so a drag
// costs the layout of the one band being edited.
class TDesignRenderer {
public:
    // Returns the bands (template indices) that were laid out again.
    QList<int> Update(const report::TReportTemplate &tpl, const TDesignLayout &layout);
    // How far below its top the band's drawing reaches (an object may stick out of a loaded
    // template's band), in millimetres; 0 for a band not drawn yet.
    double DrawnHeight(int band) const;
    // The painter's origin is the sheet's top-left corner; only bands that meet the area (sheet
    // millimetres) are painted.
    void Paint(QPainter &painter, double pixelsPerMm, const QRectF &area) const;
    const report::TPreparedReport &Sheet() const { return m_sheet; }

private:
    struct Cached {
        report::TBand band;
        double left = -1;
        QString folder;
        std::vector<report::TDrawItem> items;
    };
    std::vector<Cached> m_bands;
    // One prepared "page" per strip, in print order, each already at its place on the sheet.
    report::TPreparedReport m_sheet;
    QList<QPair<double, double>> m_stripSpans; // top and bottom of each strip's page, mm
};

} // namespace formvane
