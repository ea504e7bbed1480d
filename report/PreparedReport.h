#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

// One thing to draw on a prepared page. Every coordinate is in millimetres from the page's
// top-left corner, so the same list paints a screen, a printer, a PDF or an image.
// A long list holds hundreds of thousands of these, so the fields are packed and a line is kept
// as its bounding box and the direction of its diagonal.
struct TDrawItem {
    enum class Type : quint8 { Text, Line, Rect, Image };
    Type type = Type::Text;
    bool rising = false; // line: from the box's bottom-left to its top-right, else top-left to bottom-right
    Qt::PenStyle penStyle = Qt::SolidLine;
    int font = -1;      // text: index into TPreparedReport::fonts
    int image = -1;     // image: index into TPreparedReport::images
    float penWidth = 0; // millimetres; 0 for no outline
    QRectF bounds;      // extent on the page; for text the line box, for a line its bounding box
    QPointF baseline;   // text: start of the baseline
    QString text;
    QColor color; // text colour or pen colour
    QColor fill;  // rect: fill, invalid for none
};

// A line item's end points, and setting them (bounds and direction).
QLineF LineOf(const TDrawItem &item);
void SetLine(TDrawItem &item, const QLineF &line);

// Moves an item down by dy millimetres.
void TranslateItem(TDrawItem &item, double dy);
// Cuts a rectangle or a line at y: the part above is returned, the part below stays in item.
TDrawItem CutItemAt(TDrawItem &item, double y);

struct TPreparedPage {
    QSizeF size; // millimetres
    std::vector<TDrawItem> items;
};

// The laid-out report: what every output paints.
class TPreparedReport {
public:
    QList<TPreparedPage> pages;
    // Fonts sized in pixels of the reference device (see TTextMeasurer).
    QList<QFont> fonts;
    // Pictures, each once however many times it is drawn.
    QList<QImage> images;
    // Names no one could resolve, each once, in the order met.
    QStringList unresolvedNames;
    // Substitutions the layout made on its own, such as a font that is not installed.
    QStringList warnings;
    int passes = 0;

    int PageCount() const { return static_cast<int>(pages.size()); }
};

} // namespace report
