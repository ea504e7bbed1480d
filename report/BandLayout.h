#pragma once

#include "Band.h"
#include "DisplayFormat.h"
#include "IFieldEvaluator.h"
#include "PreparedReport.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QStringList>
#include <vector>

namespace report {

// A band compiled once for a run: its texts split into literal parts and fields, fonts made,
// images read. Layout() fills it for the current row and lays it out in millimetres.
class TBandLayout {
public:
    struct Segment {
        bool field = false;
        QString text; // literal text or the field's source between the brackets
    };
    struct Result {
        double height = 0;
        std::vector<TDrawItem> items; // y from the band's top, x from the page's left edge
    };

    // fonts and warnings of the prepared report are extended with what this band uses.
    TBandLayout(const TBand &band, double left, TPreparedReport &out, const QString &folder);

    const TBand &Band() const { return *m_band; }
    TBand::Type BandType() const { return m_band->BandType(); }
    double NominalHeight() const { return m_height; }
    // Every field source and visibility condition of the band, to decide what the report needs ahead.
    QStringList FieldSources() const;

    Result Layout(IFieldEvaluator &fields) const;

    // "[[" is a literal "[", "]]" a literal "]"; a "[" without its "]" stays literal text.
    static QList<Segment> ParseText(const QString &text);
    static QString UnresolvedMarker(const QString &source) { return QStringLiteral("[?%1]").arg(source); }

private:
    struct Object {
        TReportItem::Kind kind = TReportItem::Kind::Text;
        double x = 0, y = 0, w = 0, h = 0; // a line keeps its ends in x, y and x + w, y + h
        QList<Segment> segments;
        int font = -1;
        QFont qfont;
        double ascent = 0, lineSpacing = 0;
        QColor color, fill, frameColor;
        QString align, valign, visible, lineStyle;
        QString barValue; // a rect drawn as a bar: the share of its box it fills
        bool barRight = false;
        bool wrap = true, canGrow = false, canShrink = false, hideZeros = false, keepAspect = true, stretch = false;
        double indent = 0, padding = 0, frameWidth = 0, lineWidth = 0;
        unsigned frameSides = 0; // 1 left, 2 top, 4 right, 8 bottom
        TDisplayFormat format;
        QString nullText;
        QImage image;
        int imageIndex = -1; // in the prepared report
    };
    struct Placed;
    void LayoutText(const Object &o, IFieldEvaluator &fields, Placed &p) const;
    // Layout() in its phases: where each object lands with what it grew, the band's height from
    // that, cells stretched to the row's bottom, then the drawing of each kind of object.
    std::vector<Placed> PlaceObjects(IFieldEvaluator &fields) const;
    double BandHeight(const std::vector<Placed> &placed) const;
    void StretchCells(std::vector<Placed> &placed, double bandHeight) const;
    static void AddLine(const Object &o, const Placed &p, std::vector<TDrawItem> &items);
    static void AddRect(const Object &o, const Placed &p, IFieldEvaluator &fields, std::vector<TDrawItem> &items);
    static void AddImage(const Object &o, const Placed &p, std::vector<TDrawItem> &items);
    static void AddText(const Object &o, const Placed &p, std::vector<TDrawItem> &items);
    static void AddFrame(const Object &o, const Placed &p, std::vector<TDrawItem> &items);

    const TBand *m_band;
    double m_height = 0;
    bool m_canGrow = false;
    bool m_canShrink = false;
    std::vector<Object> m_objects;
};

} // namespace report
