/*
 * Shifts drawing items vertically and splits one at height y, returning the upper part while the
 * passed item keeps the lower.
 */
#include "TPreparedReport.h"

namespace report {

void translateItem(TDrawItem &it, double dy)
{
    it.bounds.translate(0, dy);
    it.baseline.ry() += dy;
    it.line.translate(0, dy);
}

TDrawItem cutItemAt(TDrawItem &it, double y)
{
    TDrawItem upper = it;
    // Adding 1 keeps qFuzzyCompare meaningful near zero; level lines skip this branch, whose
    // division needs differing ends.
    if (it.type == TDrawItem::Type::Line && !qFuzzyCompare(it.line.y1() + 1, it.line.y2() + 1)) {
        const QPointF a = it.line.y1() < it.line.y2() ? it.line.p1() : it.line.p2();
        const QPointF b = it.line.y1() < it.line.y2() ? it.line.p2() : it.line.p1();
        // From (0, 0) to (10, 20), y = 5 gives (2.5, 5).
        const QPointF mid(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        upper.line = QLineF(a, mid);
        it.line = QLineF(mid, b);
        upper.bounds = QRectF(upper.line.p1(), upper.line.p2()).normalized();
        it.bounds = QRectF(it.line.p1(), it.line.p2()).normalized();
    } else {
        upper.bounds.setBottom(y);
        it.bounds.setTop(y);
    }
    return upper;
}

} // namespace report
