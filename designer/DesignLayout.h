#pragma once

#include "ReportTemplate.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace formvane {

// An object on the template: the band's index in the file's list and the object's index on it.
struct TObjectRef {
    int band = -1;
    int index = -1;
    bool IsValid() const { return band >= 0 && index >= 0; }
    bool operator==(const TObjectRef &o) const { return band == o.band && index == o.index; }
    bool operator!=(const TObjectRef &o) const { return !(*this == o); }
    bool operator<(const TObjectRef &o) const { return band != o.band ? band < o.band : index < o.index; }
};

// Where everything sits on the designer's sheet, in millimetres from the paper's top-left corner:
// the bands one under the other in the order they print, each under a caption strip that names it.
// The sheet is the paper, made longer when the bands need more room than one page.
class TDesignLayout {
public:
    static constexpr double CaptionMm = 5.0;

    struct Strip {
        int band = -1; // index in the template's band list
        double captionTop = 0;
        double top = 0; // the band's own area starts here
        double height = 0;
        double Bottom() const { return top + height; }
    };

    explicit TDesignLayout(const report::TReportTemplate &tpl);

    // Band indices in the order their bands print: title, page header, data header, group headers,
    // data, group footers (innermost first), data footer, summary, page footer; each child right
    // after its parent.
    static QList<int> PrintOrder(const report::TReportTemplate &tpl);
    static QString BandCaption(const report::TBand &band);

    QSizeF SheetSize() const { return m_sheet; }
    QSizeF PaperSize() const { return m_paper; }
    QRectF PrintableRect() const { return m_printable; }
    double Left() const { return m_printable.left(); }
    double BandWidth() const { return m_printable.width(); }
    const QList<Strip> &Strips() const { return m_strips; }
    const Strip *StripOf(int band) const;

    QRectF BandRect(int band) const;
    QRectF ObjectRect(const report::TReportTemplate &tpl, const TObjectRef &ref) const; // sheet mm
    QPointF ToBand(int band, const QPointF &sheet) const;

    // The band whose area or caption holds the point, or -1.
    int BandAt(const QPointF &sheet) const;
    // The band whose lower edge is within tolerance of the point, or -1.
    int BandEdgeAt(const QPointF &sheet, double tolerance) const;
    // The topmost object under the point (the last one drawn), or an invalid ref.
    TObjectRef ObjectAt(const report::TReportTemplate &tpl, const QPointF &sheet, double tolerance) const;
    QList<TObjectRef> ObjectsIn(const report::TReportTemplate &tpl, const QRectF &sheet) const;

private:
    QSizeF m_paper;
    QSizeF m_sheet;
    QRectF m_printable;
    QList<Strip> m_strips;
};

} // namespace formvane
