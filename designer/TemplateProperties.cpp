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

const QList<TPropertyInfo> &reportTable()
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

const TReportItem *item(const TReportTemplate &tpl, const TEditTarget &t)
{
    switch (t.kind) {
    case TEditTarget::Kind::Report:
        return nullptr;
    case TEditTarget::Kind::Page:
        return &tpl.page();
    case TEditTarget::Kind::Band:
        return t.band >= 0 && t.band < tpl.bands().size() ? &tpl.bands().at(t.band).item() : nullptr;
    case TEditTarget::Kind::Object:
        if (t.band < 0 || t.band >= tpl.bands().size())
            return nullptr;
        return t.index >= 0 && t.index < tpl.bands().at(t.band).objects().size()
                   ? &tpl.bands().at(t.band).objects().at(t.index)
                   : nullptr;
    case TEditTarget::Kind::Total:
        return t.index >= 0 && t.index < tpl.totals().size() ? &tpl.totals().at(t.index) : nullptr;
    }
    return nullptr;
}

// Through the non-const accessors, so that the lists shared with an undo step's copy detach.
TReportItem &mutableItem(TReportTemplate &tpl, const TEditTarget &t)
{
    switch (t.kind) {
    case TEditTarget::Kind::Band:
        return tpl.bands()[t.band].item();
    case TEditTarget::Kind::Object:
        return tpl.bands()[t.band].objects()[t.index];
    case TEditTarget::Kind::Total:
        return tpl.totals()[t.index];
    default:
        return tpl.page();
    }
}

} // namespace

bool exists(const TReportTemplate &tpl, const TEditTarget &target)
{
    return target.kind == TEditTarget::Kind::Report || item(tpl, target) != nullptr;
}

const QList<TPropertyInfo> &of(const TReportTemplate &tpl, const TEditTarget &target)
{
    static const QList<TPropertyInfo> none;
    if (target.kind == TEditTarget::Kind::Report)
        return reportTable();
    const TReportItem *i = item(tpl, target);
    return i ? i->properties() : none;
}

const TPropertyInfo *find(const TReportTemplate &tpl, const TEditTarget &target, const QString &name)
{
    for (const TPropertyInfo &p : of(tpl, target))
        if (p.name == name)
            return &p;
    return nullptr;
}

QString text(const TReportTemplate &tpl, const TEditTarget &target, const QString &name)
{
    if (target.kind == TEditTarget::Kind::Report)
        return name == QLatin1String("title") ? tpl.title() : QString();
    const TReportItem *i = item(tpl, target);
    return i ? i->propertyText(name) : QString();
}

void apply(TReportTemplate &tpl, const TEditTarget &target, const QString &name, const QString &text)
{
    if (!find(tpl, target, name))
        throw EReportError(QStringLiteral("Нет свойства «%1».").arg(name));
    if (target.kind == TEditTarget::Kind::Report) {
        tpl.setTitle(text);
        return;
    }
    TReportItem &i = mutableItem(tpl, target);
    if (text.isEmpty())
        i.resetProperty(name);
    else
        i.setPropertyText(name, text);
}

QString choiceCaption(const QString &choice)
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
    return captions.value(choice, choice);
}

} // namespace TTemplateProperties

} // namespace formvane
