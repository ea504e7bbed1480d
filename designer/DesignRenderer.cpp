/*
 * Turns the template's bands into draw items, caches them per band, and composes a sheet that the
 * page painter can draw. Update has to run before Paint: it lays out again the bands that differ
 * from the cache, then rebuilds the pages and their spans together, one of each per strip.
 * DrawnHeight reads the same cache, where items are still measured from their band's top.
 */
#include "DesignRenderer.h"

#include "BandLayout.h"
#include "EReportError.h"
#include "IFieldEvaluator.h"
#include "PagePainter.h"

#include <algorithm>

namespace formvane {

using report::TBand;
using report::TReportItem;

namespace {

// Answers an expression with its own source, so Total becomes [Total] and the layout needs no
// data.
class FieldNames : public report::IFieldEvaluator {
public:
    bool Evaluate(const QString &source, report::TValue &value) override
    {
        value = report::TValue::Text(QStringLiteral("[%1]").arg(source));
        return true;
    }
};

// The band as the designer shows it: every object at its nominal size, whatever its conditions,
// and every field by its name rather than through a display format that would turn it into 0,00.
TBand DesignCopy(const TBand &band)
{
    TBand copy = band;
    copy.Item().ResetProperty(QStringLiteral("canGrow"));
    copy.Item().ResetProperty(QStringLiteral("canShrink"));
    for (TReportItem &o : copy.Objects()) {
        o.ResetProperty(QStringLiteral("visible"));
        if (o.ItemKind() == TReportItem::Kind::Text) {
            o.ResetProperty(QStringLiteral("canGrow"));
            o.ResetProperty(QStringLiteral("canShrink"));
            o.ResetProperty(QStringLiteral("hideZeros"));
            o.ResetProperty(QStringLiteral("format"));
        }
    }
    return copy;
}

} // namespace

QList<int> TDesignRenderer::Update(const report::TReportTemplate &tpl, const TDesignLayout &layout)
{
    QList<int> changed;
    const QList<TBand> &bands = tpl.Bands();
    m_bands.resize(static_cast<size_t>(bands.size()));
    FieldNames names;
    for (int i = 0; i < bands.size(); ++i) {
        Cached &c = m_bands[static_cast<size_t>(i)];
        // The template's own band is compared, not the design copy, so an edit to a property that
        // the copy resets also counts as a change.
        if (c.left == layout.Left() && c.folder == tpl.Folder() && c.band == bands.at(i)) {
            continue;
        }
        // The key is stored before the layout runs, so a band that fails is not tried again until
        // it changes.
        c.band = bands.at(i);
        c.left = layout.Left();
        c.folder = tpl.Folder();
        const TBand copy = DesignCopy(c.band);
        try {
            report::TBandLayout bandLayout(copy, c.left, m_sheet, c.folder);
            c.items = bandLayout.Layout(names).items;
        } catch (const report::EReportError &) {
            c.items.clear(); // a fault the layout finds (a bad format) shows as an empty band; saving still works
        }
        changed << i;
    }
    m_sheet.warnings.clear();
    m_sheet.pages.resize(layout.Strips().size());
    m_stripSpans.clear();
    for (int i = 0; i < layout.Strips().size(); ++i) {
        const TDesignLayout::Strip &s = layout.Strips().at(i);
        report::TPreparedPage &page = m_sheet.pages[i];
        page.size = layout.SheetSize();
        page.items.clear();
        double bottom = s.Bottom();
        // Items are copied because the cache must stay in band coordinates; moved in place, they
        // would gain s.top on every update. With a strip at 20, 10 high, an item reaching down to
        // 12 gives the span 20 to 32.
        for (report::TDrawItem item : m_bands[static_cast<size_t>(s.band)].items) {
            report::TranslateItem(item, s.top);
            bottom = std::max(bottom, item.bounds.bottom());
            page.items.push_back(std::move(item));
        }
        m_stripSpans.append({s.top, bottom});
    }
    return changed;
}

double TDesignRenderer::DrawnHeight(int band) const
{
    if (band < 0 || static_cast<size_t>(band) >= m_bands.size()) {
        return 0;
    }
    double bottom = m_bands[static_cast<size_t>(band)].band.Height();
    for (const report::TDrawItem &item : m_bands[static_cast<size_t>(band)].items) {
        bottom = std::max(bottom, item.bounds.bottom());
    }
    return bottom;
}

void TDesignRenderer::Paint(QPainter &painter, double pixelsPerMm, const QRectF &area) const
{
    for (int i = 0; i < m_sheet.PageCount(); ++i) {
        // A millimetre of slack at both ends: the span 20 to 32 is still painted for an area that
        // starts at 33.
        if (m_stripSpans.at(i).second + 1 >= area.top() && m_stripSpans.at(i).first - 1 <= area.bottom()) {
            report::TPagePainter::Paint(painter, m_sheet, i, pixelsPerMm);
        }
    }
}

} // namespace formvane
