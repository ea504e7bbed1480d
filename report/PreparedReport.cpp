/*
 * Handles the geometry of drawn items, keeping a line as its normalized box plus the direction of
 * its diagonal. LineOf rebuilds the end points and SetLine folds them back, so CutItemAt can work
 * on points.
 */
#include "PreparedReport.h"

namespace report {

QLineF LineOf(const TDrawItem &it)
{
    const QRectF &b = it.bounds;
    return it.rising ? QLineF(b.bottomLeft(), b.topRight()) : QLineF(b.topLeft(), b.bottomRight());
}

void SetLine(TDrawItem &it, const QLineF &line)
{
    it.bounds = QRectF(line.p1(), line.p2()).normalized();
    // Rising when the end further right is the higher one.
    const QPointF left = line.x1() <= line.x2() ? line.p1() : line.p2();
    const QPointF right = line.x1() <= line.x2() ? line.p2() : line.p1();
    it.rising = right.y() < left.y();
}

void TranslateItem(TDrawItem &it, double dy)
{
    it.bounds.translate(0, dy);
    it.baseline.ry() += dy;
}

TDrawItem CutItemAt(TDrawItem &it, double y)
{
    TDrawItem upper = it;
    const QLineF line = LineOf(it);
    // A slanted line is split by interpolation: (0,0)-(10,20) cut at 5 gives mid (2.5,5). Level
    // lines are excluded because b.y() - a.y() would be zero.
    if (it.type == TDrawItem::Type::Line && !qFuzzyCompare(line.y1() + 1, line.y2() + 1)) {
        const QPointF a = line.y1() < line.y2() ? line.p1() : line.p2();
        const QPointF b = line.y1() < line.y2() ? line.p2() : line.p1();
        const QPointF mid(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        SetLine(upper, QLineF(a, mid));
        SetLine(it, QLineF(mid, b));
    } else {
        upper.bounds.setBottom(y);
        it.bounds.setTop(y);
    }
    return upper;
}

} // namespace report
