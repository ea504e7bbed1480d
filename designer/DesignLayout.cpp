/*
 * Works out where things lie on the design sheet: the bands are stacked in print order from the
 * top margin down, each as a strip with a caption above its area. The constructor measures the
 * strips once, and the other methods search them to turn sheet points into bands and objects or to
 * place objects on the sheet. Sheet and band coordinates are both in millimetres and differ by the
 * left margin and the strip's top. A layout does not follow later edits, so the methods that take
 * a template need the one it was built from, in the same state.
 */
#include "DesignLayout.h"

#include "ObjectGeometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace formvane {

using report::TBand;
using report::TReportTemplate;

namespace {

// Gives the vertical order of band types: group headers come before the data and group footers
// after it. The rank of Child has no effect in PrintOrder, which takes children out before
// sorting.
int Rank(TBand::Type t)
{
    switch (t) {
    case TBand::Type::ReportTitle:
        return 0;
    case TBand::Type::PageHeader:
        return 1;
    case TBand::Type::DataHeader:
        return 2;
    case TBand::Type::GroupHeader:
        return 3;
    case TBand::Type::MasterData:
        return 4;
    case TBand::Type::GroupFooter:
        return 5;
    case TBand::Type::DataFooter:
        return 6;
    case TBand::Type::Summary:
        return 7;
    case TBand::Type::PageFooter:
        return 8;
    case TBand::Type::Child:
        return 9;
    }
    return 9;
}

} // namespace

// Returns indices into the template's band list, each exactly once, so bands with a broken parent
// or group are still shown. Main bands are sorted by type first, then children are hung under
// them.
QList<int> TDesignLayout::PrintOrder(const TReportTemplate &tpl)
{
    const QList<TBand> &bands = tpl.Bands();
    QList<int> groupHeaders;
    for (int i = 0; i < bands.size(); ++i) {
        if (bands.at(i).BandType() == TBand::Type::GroupHeader) {
            groupHeaders << i;
        }
    }
    // With headers A and B in that order, A's footer gets key 0 and B's gets -1, so B's footer is
    // printed first. A footer whose group is not found gets 1 and goes after those.
    auto footerKey = [&](int i) {
        // The innermost group closes first: footers go in the reverse order of their headers.
        const TBand *header = tpl.FindBand(bands.at(i).Item().Text(QStringLiteral("group")));
        for (int g = 0; g < groupHeaders.size(); ++g) {
            if (header == &bands.at(groupHeaders.at(g))) {
                return -g;
            }
        }
        return 1;
    };
    QList<int> main;
    for (int i = 0; i < bands.size(); ++i) {
        if (bands.at(i).BandType() != TBand::Type::Child) {
            main << i;
        }
    }
    // The sort has to be stable: bands of equal rank keep their file order, which is what lets
    // MoveBand reorder them by swapping.
    std::stable_sort(main.begin(), main.end(), [&](int a, int b) {
        const TBand::Type ta = bands.at(a).BandType(), tb = bands.at(b).BandType();
        if (Rank(ta) != Rank(tb)) {
            return Rank(ta) < Rank(tb);
        }
        if (ta == TBand::Type::GroupFooter) {
            return footerKey(a) < footerKey(b);
        }
        return false;
    });
    // Children follow their parents (a child may itself have children); orphans go last.
    QList<int> order;
    QList<bool> placed(bands.size(), false);
    std::function<void(int)> place = [&](int i) {
        order << i;
        // Marked before the search for children, so bands that name each other as parent cannot
        // recurse for ever.
        placed[i] = true;
        const QString name = bands.at(i).Name();
        // Without this, an unnamed band would adopt the children whose parent is empty.
        if (name.isEmpty()) {
            return;
        }
        // Goes deep first: a child's own children come directly below it, before its next sibling.
        // Siblings keep their file order.
        for (int c = 0; c < bands.size(); ++c) {
            if (!placed[c] && bands.at(c).BandType() == TBand::Type::Child
                && bands.at(c).Item().Text(QStringLiteral("parent")) == name) {
                place(c);
            }
        }
    };
    for (int i : main) {
        place(i);
    }
    // What is left are children with an unknown parent or in a circle of parents. Each still
    // brings along its own children that are not yet placed.
    for (int i = 0; i < bands.size(); ++i) {
        if (!placed[i]) {
            place(i);
        }
    }
    return order;
}

QString TDesignLayout::BandCaption(const TBand &band)
{
    QString caption;
    switch (band.BandType()) {
    case TBand::Type::ReportTitle:
        caption = QStringLiteral("Заголовок отчёта");
        break;
    case TBand::Type::PageHeader:
        caption = QStringLiteral("Верхний колонтитул");
        break;
    case TBand::Type::DataHeader:
        caption = QStringLiteral("Заголовок данных");
        break;
    case TBand::Type::GroupHeader:
        caption = QStringLiteral("Заголовок группы");
        break;
    case TBand::Type::MasterData:
        caption = QStringLiteral("Данные");
        break;
    case TBand::Type::GroupFooter:
        caption = QStringLiteral("Подвал группы");
        break;
    case TBand::Type::DataFooter:
        caption = QStringLiteral("Подвал данных");
        break;
    case TBand::Type::Summary:
        caption = QStringLiteral("Итоги отчёта");
        break;
    case TBand::Type::PageFooter:
        caption = QStringLiteral("Нижний колонтитул");
        break;
    case TBand::Type::Child:
        caption = QStringLiteral("Дочерняя полоса");
        break;
    }
    // The name and then the relation are added to the type, so a footer F1 of group G1 reads
    // «Подвал группы «F1», группа «G1»».
    if (!band.Name().isEmpty()) {
        caption += QStringLiteral(" «%1»").arg(band.Name());
    }
    // Which group a footer closes and which band a child follows is what tells them apart.
    const QString group = band.Item().Text(QStringLiteral("group")),
                  parent = band.Item().Text(QStringLiteral("parent"));
    if (band.BandType() == TBand::Type::GroupFooter && !group.isEmpty()) {
        caption += QStringLiteral(", группа «%1»").arg(group);
    }
    if (band.BandType() == TBand::Type::Child && !parent.isEmpty()) {
        caption += QStringLiteral(", после «%1»").arg(parent);
    }
    if (band.BandType() == TBand::Type::GroupHeader) {
        caption += QStringLiteral(": ") + band.Item().Text(QStringLiteral("condition"));
    }
    return caption;
}

TDesignLayout::TDesignLayout(const TReportTemplate &tpl)
{
    m_paper = tpl.PageSize();
    const report::TReportItem &page = tpl.Page();
    const double ml = page.Real(QStringLiteral("marginLeft")), mt = page.Real(QStringLiteral("marginTop"));
    const double mr = page.Real(QStringLiteral("marginRight")), mb = page.Real(QStringLiteral("marginBottom"));
    double y = mt;
    for (int i : PrintOrder(tpl)) {
        Strip s;
        s.band = i;
        s.captionTop = y;
        // The caption takes up height on the sheet, so a band's area is lower here than its
        // printed position, by one CaptionMm for itself and for each band above.
        s.top = y + CaptionMm;
        // A negative height would pull the following strips up over this one.
        s.height = std::max(0.0, tpl.Bands().at(i).Height());
        y = s.Bottom();
        m_strips << s;
    }
    // The sheet grows past the paper when the strips need room: with paper 297 high, strips ending
    // at 310 and a bottom margin of 10, it is 320 high.
    m_sheet = QSizeF(m_paper.width(), std::max(m_paper.height(), y + mb));
    // Paper 210 wide with side margins of 10 leaves 190. Margins wider than the paper give zero,
    // not a negative width.
    m_printable = QRectF(ml, mt, std::max(0.0, m_paper.width() - ml - mr), std::max(0.0, m_sheet.height() - mt - mb));
}

// Returns nullptr for a band that has no strip. The pointer belongs to this layout, so do not keep
// it from a temporary one.
const TDesignLayout::Strip *TDesignLayout::StripOf(int band) const
{
    for (const Strip &s : m_strips) {
        if (s.band == band) {
            return &s;
        }
    }
    return nullptr;
}

QRectF TDesignLayout::BandRect(int band) const
{
    const Strip *s = StripOf(band);
    return s ? QRectF(Left(), s->top, BandWidth(), s->height) : QRectF();
}

QRectF TDesignLayout::ObjectRect(const TReportTemplate &tpl, const TObjectRef &ref) const
{
    const Strip *s = StripOf(ref.band);
    // The strip is tested first: finding one shows that the band index is usable before the band
    // list is read.
    if (!s || ref.index < 0 || ref.index >= tpl.Bands().at(ref.band).Objects().size()) {
        return QRectF();
    }
    return TObjectGeometry::Rect(tpl.Bands().at(ref.band).Objects().at(ref.index)).translated(Left(), s->top);
}

QPointF TDesignLayout::ToBand(int band, const QPointF &sheet) const
{
    const Strip *s = StripOf(band);
    // With a left margin of 10 and a strip top of 30, the sheet point (25, 42) becomes (15, 12).
    // For an unknown band the point comes back unchanged.
    return s ? sheet - QPointF(Left(), s->top) : sheet;
}

int TDesignLayout::BandAt(const QPointF &sheet) const
{
    for (const Strip &s : m_strips) {
        // The caption counts as part of its band. The lower border does not, so a point where two
        // strips meet belongs to the lower one. Margins at the sides count too, as x is not looked
        // at.
        if (sheet.y() >= s.captionTop && sheet.y() < s.Bottom()) {
            return s.band;
        }
    }
    return -1;
}

int TDesignLayout::BandEdgeAt(const QPointF &sheet, double tolerance) const
{
    if (sheet.x() < 0 || sheet.x() > m_sheet.width()) {
        return -1;
    }
    // When two edges are within the tolerance, the upper strip wins.
    for (const Strip &s : m_strips) {
        if (std::abs(sheet.y() - s.Bottom()) <= tolerance) {
            return s.band;
        }
    }
    return -1;
}

TObjectRef TDesignLayout::ObjectAt(const TReportTemplate &tpl, const QPointF &sheet, double tolerance) const
{
    // The band is settled first, so the tolerance does not reach over a strip's border: just past
    // it, an object of the neighbouring band is not found.
    const int band = BandAt(sheet);
    if (band < 0) {
        return {};
    }
    const QList<report::TReportItem> &objects = tpl.Bands().at(band).Objects();
    // Searched from the end, so of overlapping objects the one added last is hit.
    for (int i = static_cast<int>(objects.size()) - 1; i >= 0; --i) {
        const QRectF r = ObjectRect(tpl, {band, i}).adjusted(-tolerance, -tolerance, tolerance, tolerance);
        if (r.contains(sheet)) {
            return {band, i};
        }
    }
    return {};
}

QList<TObjectRef> TDesignLayout::ObjectsIn(const TReportTemplate &tpl, const QRectF &sheet) const
{
    QList<TObjectRef> out;
    // A frame drawn along a straight line still touches what it crosses.
    const QRectF area = sheet.normalized().adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    // Results come in strip order, so when they are passed to TDesignDocument::Select, the leading
    // object is from the topmost band touched. Touching is enough; an object need not lie wholly
    // within the frame.
    for (const Strip &s : m_strips) {
        for (int i = 0; i < tpl.Bands().at(s.band).Objects().size(); ++i) {
            const QRectF r = ObjectRect(tpl, {s.band, i});
            // A line has no area of its own: crossing it is enough.
            if (area.intersects(r.adjusted(-1e-6, -1e-6, 1e-6, 1e-6))) {
                out << TObjectRef{s.band, i};
            }
        }
    }
    return out;
}

} // namespace formvane
