#pragma once

#include "ReportItem.h"

#include <QRectF>
#include <QSizeF>

namespace formvane {

// Where an object sits on its band, whatever its kind: a box's rectangle, or the bounding box of a
// line's two ends. All in millimetres from the band's top-left corner (the page's left margin).
namespace TObjectGeometry {

QRectF Rect(const report::TReportItem &object);
// Sets the object's position and size; a line's ends are carried along inside the box. Values are
// kept to a hundredth of a millimetre so that a saved file stays readable; unchanged values are
// not written, so an object loaded without an attribute stays without it.
void SetRect(report::TReportItem &object, const QRectF &r);
// The nearest rectangle of the same size that lies inside a band of that size; a rectangle larger
// than the band keeps its size and is put at the band's top-left corner.
QRectF KeepInside(const QRectF &r, const QSizeF &band);
double Snap(double value, double grid);
double RoundMm(double value);

} // namespace TObjectGeometry

} // namespace formvane
