/*
 * Supplies the names and references a new band needs and checks that geometry edits keep objects
 * inside their bands. NewBand only prepares a band and leaves adding it to the caller, using
 * FreeName for names that clash with no band or total. CheckFits looks at the template after a
 * change has been made and throws without undoing it, so an edit that calls it inside Checked gets
 * the old template back.
 */
#include "TemplateRules.h"

#include "ObjectGeometry.h"

#include <algorithm>

namespace formvane {

using report::EReportError;
using report::TBand;
using report::TReportItem;
using report::TReportTemplate;

namespace TTemplateRules {

namespace {

// The largest bottom edge among the band's objects, measured down from the band's top; 0 for a
// band without objects, so such a band may take any height from zero up.
double LowestObject(const TBand &band)
{
    double lowest = 0;
    for (const TReportItem &o : band.Objects()) {
        lowest = std::max(lowest, TObjectGeometry::Rect(o).bottom());
    }
    return lowest;
}

} // namespace

// Bands and totals share one set of names here. With a band Группа1 and a total Группа2, the stem
// Группа gives Группа3. Gaps are filled, since counting starts at 1 on each call.
QString FreeName(const TReportTemplate &tpl, const QString &stem)
{
    for (int n = 1;; ++n) {
        const QString name = stem + QString::number(n);
        bool used = tpl.FindBand(name) != nullptr;
        for (const TReportItem &t : tpl.Totals()) {
            used = used || t.Text(QStringLiteral("name")) == name;
        }
        if (!used) {
            return name;
        }
    }
}

TBand NewBand(TReportTemplate &tpl, TBand::Type type, int currentBand)
{
    TBand band(type, type == TBand::Type::MasterData ? 6.0 : 10.0);
    if (type == TBand::Type::GroupHeader) {
        // Valid from the start; the user replaces both.
        band.Item().SetProperty(QStringLiteral("name"), FreeName(tpl, QStringLiteral("Группа")));
        band.Item().SetProperty(QStringLiteral("condition"), QStringLiteral("1"));
    } else if (type == TBand::Type::GroupFooter) {
        QString group;
        for (const TBand &b : tpl.Bands()) {
            if (b.BandType() == TBand::Type::GroupHeader) {
                group = b.Name();
            }
        }
        for (const TBand &b : tpl.Bands()) {
            if (b.BandType() == TBand::Type::GroupFooter && b.Item().Text(QStringLiteral("group")) == group) {
                group.clear();
            }
        }
        if (group.isEmpty()) {
            throw EReportError(
                QStringLiteral("Подвал группы добавляется к заголовку группы без подвала; такого заголовка нет."));
        }
        band.Item().SetProperty(QStringLiteral("group"), group);
    } else if (type == TBand::Type::Child) {
        if (currentBand < 0 || currentBand >= tpl.Bands().size()) {
            throw EReportError(QStringLiteral("Выберите полосу, за которой будет печататься дочерняя полоса."));
        }
        // Taken by reference because the parent itself may be changed: tpl can gain a band name
        // even if the caller then drops the new band.
        TBand &parent = tpl.Bands()[currentBand];
        // The name must be set before it is copied into the child's parent property, or the child
        // would refer to an empty name.
        if (parent.Name().isEmpty()) {
            parent.Item().SetProperty(QStringLiteral("name"), FreeName(tpl, QStringLiteral("Полоса")));
        }
        band.Item().SetProperty(QStringLiteral("parent"), parent.Name());
    }
    return band;
}

void CheckFits(const TReportTemplate &tpl, const TEditTarget &target, const QString &name, double bandWidth)
{
    static const QStringList geometry = {QStringLiteral("x"),      QStringLiteral("y"),  QStringLiteral("width"),
                                         QStringLiteral("height"), QStringLiteral("x1"), QStringLiteral("y1"),
                                         QStringLiteral("x2"),     QStringLiteral("y2")};
    if (target.kind == TEditTarget::Kind::Object && geometry.contains(name)) {
        // The target's indexes are used as given, so the target must exist.
        const TBand &band = tpl.Bands().at(target.band);
        const QRectF r = TObjectGeometry::Rect(band.Objects().at(target.index));
        const double height = band.Height();
        // The tolerance absorbs binary rounding: 0.1 + 0.2 comes out slightly above 0.3, and an
        // object exactly as wide as its band must still pass.
        constexpr double eps = 1e-9;
        if (r.left() < -eps || r.top() < -eps || r.right() > bandWidth + eps || r.bottom() > height + eps) {
            throw EReportError(QStringLiteral("Объект должен оставаться внутри своей полосы (%1 × %2 мм).")
                                   .arg(bandWidth, 0, 'g', 6)
                                   .arg(height, 0, 'g', 6));
        }
    }
    if (target.kind == TEditTarget::Kind::Band && name == QLatin1String("height")) {
        // An object whose bottom edge is at 9 mm makes a height of 8 throw and name 9 as the least
        // height.
        const double lowest = LowestObject(tpl.Bands().at(target.band));
        if (tpl.Bands().at(target.band).Height() < lowest - 1e-9) {
            throw EReportError(QStringLiteral("Полоса не может быть ниже своих объектов: нужно не меньше %1 мм.")
                                   .arg(lowest, 0, 'g', 6));
        }
    }
}

} // namespace TTemplateRules

} // namespace formvane
