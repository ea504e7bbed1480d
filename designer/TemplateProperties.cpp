/*
 * Reads and writes the properties of whatever an edit target points at: the report, its page, a
 * band, an object in a band or a total. Of, Find and Text resolve the target through Item, which
 * answers null for a target that is not there, while the report's title is handled apart because
 * no item holds it. Apply first looks the property up, which also proves that the target exists,
 * and then writes through MutableItem, which makes no checks of its own.
 */
#include "TemplateProperties.h"

#include "EReportError.h"

#include <QHash>

namespace formvane {

using report::EReportError;
using report::TPropertyInfo;
using report::TReportItem;
using report::TReportTemplate;

namespace TTemplateProperties {

namespace {

// The list is filled by a lambda that runs on the first call. A property added here also needs its
// own handling in Text and Apply, since both deal with the title alone for a report target.
const QList<TPropertyInfo> &ReportTable()
{
    static const QList<TPropertyInfo> table = [] {
        TPropertyInfo title;
        title.name = QStringLiteral("title");
        title.type = TPropertyInfo::Type::Text;
        title.defaultValue = QString();
        title.caption = QStringLiteral("Заголовок отчёта");
        return QList<TPropertyInfo>{title};
    }();
    return table;
}

// Returns null for the report and for an index out of range, so a target left over from before a
// deletion can be asked about without harm to the lists. The pointer leads into tpl and must not
// be kept across a change to its bands, objects or totals.
const TReportItem *Item(const TReportTemplate &tpl, const TEditTarget &t)
{
    switch (t.kind) {
    case TEditTarget::Kind::Report:
        return nullptr;
    case TEditTarget::Kind::Page:
        return &tpl.Page();
    case TEditTarget::Kind::Band:
        return t.band >= 0 && t.band < tpl.Bands().size() ? &tpl.Bands().at(t.band).Item() : nullptr;
    case TEditTarget::Kind::Object:
        // The band index has to be checked first, because the object's range check already reads
        // that band's list.
        if (t.band < 0 || t.band >= tpl.Bands().size()) {
            return nullptr;
        }
        return t.index >= 0 && t.index < tpl.Bands().at(t.band).Objects().size()
                   ? &tpl.Bands().at(t.band).Objects().at(t.index)
                   : nullptr;
    case TEditTarget::Kind::Total:
        return t.index >= 0 && t.index < tpl.Totals().size() ? &tpl.Totals().at(t.index) : nullptr;
    }
    return nullptr;
}

// Through the non-const accessors, so that the lists shared with an undo step's copy detach.
TReportItem &MutableItem(TReportTemplate &tpl, const TEditTarget &t)
{
    // The indexes are used unchecked: call this just for a target that Item has resolved. Apply
    // ensures that through Find.
    switch (t.kind) {
    case TEditTarget::Kind::Band:
        return tpl.Bands()[t.band].Item();
    case TEditTarget::Kind::Object:
        return tpl.Bands()[t.band].Objects()[t.index];
    case TEditTarget::Kind::Total:
        return tpl.Totals()[t.index];
    // Page lands here, and Report would too, which is why Apply deals with the report's title
    // before asking for an item.
    default:
        return tpl.Page();
    }
}

} // namespace

// The report has to be named separately, since Item answers null for it although it is always
// there.
bool Exists(const TReportTemplate &tpl, const TEditTarget &target)
{
    return target.kind == TEditTarget::Kind::Report || Item(tpl, target) != nullptr;
}

const QList<TPropertyInfo> &Of(const TReportTemplate &tpl, const TEditTarget &target)
{
    // Static because a reference is returned: a missing target gives an empty list that outlives
    // the call.
    static const QList<TPropertyInfo> none;
    if (target.kind == TEditTarget::Kind::Report) {
        return ReportTable();
    }
    const TReportItem *i = Item(tpl, target);
    return i ? i->Properties() : none;
}

// Null means either that the target is missing or that it has no such property. The pointer leads
// into the list Of returned, not to a copy.
const TPropertyInfo *Find(const TReportTemplate &tpl, const TEditTarget &target, const QString &name)
{
    for (const TPropertyInfo &p : Of(tpl, target)) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

// An unknown report property or a missing target reads as an empty string, so a caller who must
// tell these from an empty value should use Find or Exists.
QString Text(const TReportTemplate &tpl, const TEditTarget &target, const QString &name)
{
    if (target.kind == TEditTarget::Kind::Report) {
        return name == QLatin1String("title") ? tpl.Title() : QString();
    }
    const TReportItem *i = Item(tpl, target);
    return i ? i->PropertyText(name) : QString();
}

void Apply(TReportTemplate &tpl, const TEditTarget &target, const QString &name, const QString &text)
{
    // The check comes before any write, so an unknown name or a missing target throws with tpl
    // unchanged.
    if (!Find(tpl, target, name)) {
        throw EReportError(QStringLiteral("Нет свойства «%1».").arg(name));
    }
    if (target.kind == TEditTarget::Kind::Report) {
        // The title needs no reset branch: its default is the empty string, so storing an empty
        // text already restores it.
        tpl.SetTitle(text);
        return;
    }
    TReportItem &i = MutableItem(tpl, target);
    if (text.isEmpty()) {
        i.ResetProperty(name);
    } else {
        i.SetPropertyText(name, text);
    }
}

// The word alone picks the caption, without the property it belongs to, so a word shared by
// several enumerations has one caption for all of them.
QString ChoiceCaption(const QString &choice)
{
    static const QHash<QString, QString> captions = {
        {QStringLiteral("left"), QStringLiteral("влево")},
        {QStringLiteral("center"), QStringLiteral("по центру")},
        {QStringLiteral("right"), QStringLiteral("вправо")},
        {QStringLiteral("justify"), QStringLiteral("по ширине")},
        {QStringLiteral("top"), QStringLiteral("вверху")},
        {QStringLiteral("bottom"), QStringLiteral("внизу")},
        {QStringLiteral("solid"), QStringLiteral("сплошная")},
        {QStringLiteral("dash"), QStringLiteral("штрих")},
        {QStringLiteral("dot"), QStringLiteral("точки")},
        {QStringLiteral("portrait"), QStringLiteral("книжная")},
        {QStringLiteral("landscape"), QStringLiteral("альбомная")},
        {QStringLiteral("custom"), QStringLiteral("свой размер")},
        {QStringLiteral("sum"), QStringLiteral("сумма")},
        {QStringLiteral("count"), QStringLiteral("количество")},
        {QStringLiteral("avg"), QStringLiteral("среднее")},
        {QStringLiteral("min"), QStringLiteral("минимум")},
        {QStringLiteral("max"), QStringLiteral("максимум")},
        {QStringLiteral("report"), QStringLiteral("по отчёту")},
        {QStringLiteral("page"), QStringLiteral("по странице")},
        {QStringLiteral("group"), QStringLiteral("по группе")},
        {QStringLiteral("reportTitle"), QStringLiteral("заголовок отчёта")},
        {QStringLiteral("pageHeader"), QStringLiteral("верхний колонтитул")},
        {QStringLiteral("dataHeader"), QStringLiteral("заголовок данных")},
        {QStringLiteral("groupHeader"), QStringLiteral("заголовок группы")},
        {QStringLiteral("masterData"), QStringLiteral("данные")},
        {QStringLiteral("groupFooter"), QStringLiteral("подвал группы")},
        {QStringLiteral("dataFooter"), QStringLiteral("подвал данных")},
        {QStringLiteral("summary"), QStringLiteral("итоги отчёта")},
        {QStringLiteral("pageFooter"), QStringLiteral("нижний колонтитул")},
        {QStringLiteral("child"), QStringLiteral("дочерняя полоса")},
    };
    // A word without a caption is shown as it is written in the file.
    return captions.value(choice, choice);
}

} // namespace TTemplateProperties

} // namespace formvane
