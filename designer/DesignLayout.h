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
    bool isValid() const { return band >= 0 && index >= 0; }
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
        double bottom() const { return top + height; }
    };

    explicit TDesignLayout(const report::TReportTemplate &tpl);

    // Band indices in the order their bands print: title, page header, data header, group headers,
    // data, group footers (innermost first), data footer, summary, page footer; each child right
    // after its parent.
    static QList<int> printOrder(const report::TReportTemplate &tpl);
    static QString bandCaption(const report::TBand &band);

    QSizeF sheetSize() const { return m_sheet; }
    QSizeF paperSize() const { return m_paper; }
    QRectF printableRect() const { return m_printable; }
    double left() const { return m_printable.left(); }
    double bandWidth() const { return m_printable.width(); }
    const QList<Strip> &strips() const { return m_strips; }
    const Strip *stripOf(int band) const;

    QRectF bandRect(int band) const;
    QRectF objectRect(const report::TReportTemplate &tpl, const TObjectRef &ref) const; // sheet mm
    QPointF toBand(int band, const QPointF &sheet) const;

    // The band whose area or caption holds the point, or -1.
    int bandAt(const QPointF &sheet) const;
    // The band whose lower edge is within tolerance of the point, or -1.
    int bandEdgeAt(const QPointF &sheet, double tolerance) const;
    // The topmost object under the point (the last one drawn), or an invalid ref.
    TObjectRef objectAt(const report::TReportTemplate &tpl, const QPointF &sheet, double tolerance) const;
    QList<TObjectRef> objectsIn(const report::TReportTemplate &tpl, const QRectF &sheet) const;

private:
    QSizeF m_paper;
    QSizeF m_sheet;
    QRectF m_printable;
    QList<Strip> m_strips;
};

} // namespace formvane
