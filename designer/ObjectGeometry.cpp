/*
 * Reads and writes the position of a report object as one rectangle in millimetres, so that
 * callers can move and resize boxes and lines alike. Writing goes through a helper that rounds the
 * number and skips a property that already holds it. The snapping and clamping functions are pure
 * arithmetic and change no object.
 */
#include "ObjectGeometry.h"

#include <algorithm>
#include <cmath>

namespace formvane {

using report::TReportItem;

namespace TObjectGeometry {

namespace {

// The tolerance absorbs binary floating-point noise, so a value that comes back the same after
// rounding does not count as a change.
void SetReal(TReportItem &object, const char *name, double value)
{
    const QString key = QString::fromLatin1(name);
    const double v = RoundMm(value);
    if (std::abs(object.Real(key) - v) < 1e-9) {
        return;
    }
    object.SetProperty(key, v);
}

} // namespace

// Works in whole hundredths: 12.346 becomes 1234.6, rounds to 1235 and returns 12.35. An input of
// -0.004 rounds to negative zero, which the last line turns into plain zero.
double RoundMm(double value)
{
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r; // never write "-0"
}

// A grid of zero or less switches snapping off and also avoids a division by zero. With a grid of
// 5, 7.3 gives 5 and 7.6 gives 10.
double Snap(double value, double grid)
{
    if (grid <= 0) {
        return value;
    }
    return std::round(value / grid) * grid;
}

QRectF Rect(const TReportItem &object)
{
    if (object.ItemKind() == TReportItem::Kind::Line) {
        const QPointF a(object.Real(QStringLiteral("x1")), object.Real(QStringLiteral("y1")));
        const QPointF b(object.Real(QStringLiteral("x2")), object.Real(QStringLiteral("y2")));
        return QRectF(a, b).normalized();
    }
    return QRectF(object.Real(QStringLiteral("x")), object.Real(QStringLiteral("y")),
                  object.Real(QStringLiteral("width")), object.Real(QStringLiteral("height")));
}

void SetRect(TReportItem &object, const QRectF &r)
{
    if (object.ItemKind() != TReportItem::Kind::Line) {
        SetReal(object, "x", r.x());
        SetReal(object, "y", r.y());
        SetReal(object, "width", r.width());
        SetReal(object, "height", r.height());
        return;
    }
    // Each end keeps its place relative to the box: a line drawn right to left stays so.
    const QRectF old = Rect(object);
    // Maps one coordinate in proportion. For ends x1 = 30 and x2 = 10 the old box starts at 10 and
    // is 20 wide; a new box at 40, 40 wide, gives x1 = 80 and x2 = 40, so the direction survives.
    // With no old extent both ends equal oldStart and land on newStart, so a vertical line stays
    // vertical.
    auto map = [](double v, double oldStart, double oldSize, double newStart, double newSize) {
        if (oldSize <= 0) {
            return newStart + (v > oldStart ? newSize : 0.0);
        }
        return newStart + (v - oldStart) / oldSize * newSize;
    };
    const double x1 = map(object.Real(QStringLiteral("x1")), old.x(), old.width(), r.x(), r.width());
    const double x2 = map(object.Real(QStringLiteral("x2")), old.x(), old.width(), r.x(), r.width());
    const double y1 = map(object.Real(QStringLiteral("y1")), old.y(), old.height(), r.y(), r.height());
    const double y2 = map(object.Real(QStringLiteral("y2")), old.y(), old.height(), r.y(), r.height());
    SetReal(object, "x1", x1);
    SetReal(object, "x2", x2);
    SetReal(object, "y1", y1);
    SetReal(object, "y2", y2);
}

// The inner max keeps the upper limit from falling below zero, which std::clamp requires. In a
// band 190 wide, a box 50 wide at x = 170 is moved to 140.
QRectF KeepInside(const QRectF &r, const QSizeF &band)
{
    QRectF out = r;
    out.moveLeft(std::clamp(r.x(), 0.0, std::max(0.0, band.width() - r.width())));
    out.moveTop(std::clamp(r.y(), 0.0, std::max(0.0, band.height() - r.height())));
    return out;
}

} // namespace TObjectGeometry

} // namespace formvane
