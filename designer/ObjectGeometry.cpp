#include "ObjectGeometry.h"

#include <algorithm>
#include <cmath>

namespace formvane {

using report::TReportItem;

namespace TObjectGeometry {

namespace {

void setReal(TReportItem &object, const char *name, double value)
{
    const QString key = QString::fromLatin1(name);
    const double v = roundMm(value);
    if (std::abs(object.real(key) - v) < 1e-9)
        return;
    object.setProperty(key, v);
}

} // namespace

double roundMm(double value)
{
    const double r = std::round(value * 100.0) / 100.0;
    return r == 0.0 ? 0.0 : r; // never write "-0"
}

double snap(double value, double grid)
{
    if (grid <= 0)
        return value;
    return std::round(value / grid) * grid;
}

QRectF rect(const TReportItem &object)
{
    if (object.kind() == TReportItem::Kind::Line) {
        const QPointF a(object.real(QStringLiteral("x1")), object.real(QStringLiteral("y1")));
        const QPointF b(object.real(QStringLiteral("x2")), object.real(QStringLiteral("y2")));
        return QRectF(a, b).normalized();
    }
    return QRectF(object.real(QStringLiteral("x")), object.real(QStringLiteral("y")),
                  object.real(QStringLiteral("width")), object.real(QStringLiteral("height")));
}

void setRect(TReportItem &object, const QRectF &r)
{
    if (object.kind() != TReportItem::Kind::Line) {
        setReal(object, "x", r.x());
        setReal(object, "y", r.y());
        setReal(object, "width", r.width());
        setReal(object, "height", r.height());
        return;
    }
    // Each end keeps its place relative to the box: a line drawn right to left stays so.
    const QRectF old = rect(object);
    auto map = [](double v, double oldStart, double oldSize, double newStart, double newSize) {
        if (oldSize <= 0)
            return newStart + (v > oldStart ? newSize : 0.0);
        return newStart + (v - oldStart) / oldSize * newSize;
    };
    const double x1 = map(object.real(QStringLiteral("x1")), old.x(), old.width(), r.x(), r.width());
    const double x2 = map(object.real(QStringLiteral("x2")), old.x(), old.width(), r.x(), r.width());
    const double y1 = map(object.real(QStringLiteral("y1")), old.y(), old.height(), r.y(), r.height());
    const double y2 = map(object.real(QStringLiteral("y2")), old.y(), old.height(), r.y(), r.height());
    setReal(object, "x1", x1);
    setReal(object, "x2", x2);
    setReal(object, "y1", y1);
    setReal(object, "y2", y2);
}

QRectF keepInside(const QRectF &r, const QSizeF &band)
{
    QRectF out = r;
    out.moveLeft(std::clamp(r.x(), 0.0, std::max(0.0, band.width() - r.width())));
    out.moveTop(std::clamp(r.y(), 0.0, std::max(0.0, band.height() - r.height())));
    return out;
}

} // namespace TObjectGeometry

} // namespace formvane
