/*
 * Builds the list of fields that can be offered for a report template: the report's data, names
 * found in the template's texts, its totals and the built-in values. A static table keyed by
 * template file name supplies the data fields of the reports it knows, and the template itself
 * supplies the used names and totals. fieldsFor joins these sources and keeps a set of lower-case
 * names, so that scanning the texts adds just the names no other group holds.
 */
#include "TFieldCatalog.h"

#include "EReportError.h"
#include "TBandLayout.h"
#include "TExpression.h"

#include <QFileInfo>
#include <QSet>

namespace formvane {

using report::TReportItem;

// The table is built once, on the first call. Its strings are plain UTF-8 literals, so a reader
// has to convert them with QString::fromUtf8, as fieldsFor does.
const QList<TFieldCatalog::Entry> &TFieldCatalog::entries()
{
    // Add a template here once its report's data is settled; the file name is matched without
    // regard to case. The sample templates below are the engine's own.
    static const QList<Entry> table = {
        {"schedule.frf",
         {{"CreditID", "Номер кредита"},
          {"PaymentDate", "Дата платежа"},
          {"MustBePaymentSum", "Сумма платежа"},
          {"PayingOff", "Основной долг"},
          {"CreditPercents", "Проценты"},
          {"Remaining", "Остаток долга"}}},
        {"payments.frf", {{"PaymentDate", "Дата платежа"}, {"MustBePaymentSum", "Сумма платежа"}}},
        {"groups.frf",
         {{"PaymentDate", "Дата платежа"}, {"Month", "Месяц"}, {"Debtor", "Должник"}, {"PaymentSum", "Сумма платежа"}}},
    };
    return table;
}

QString TFieldCatalog::groupCaption(TField::Group group)
{
    // With no default branch a compiler can warn about a group added without a caption; the return
    // below covers values outside the enumeration.
    switch (group) {
    case TField::Group::Data:
        return QStringLiteral("Данные отчёта");
    case TField::Group::Used:
        return QStringLiteral("Используются в шаблоне");
    case TField::Group::Total:
        return QStringLiteral("Итоги");
    case TField::Group::BuiltIn:
        return QStringLiteral("Системные");
    }
    return QString();
}

QList<TField> TFieldCatalog::fieldsFor(const QString &templatePath, const report::TReportTemplate &tpl)
{
    // The result runs Data, Used, Total, BuiltIn, which is not the order in which the names are
    // collected.
    QList<TField> out;
    QSet<QString> known; // lower case
    // The folder plays no part: "forms/SCHEDULE.FRF" matches "schedule.frf" and brings its six
    // fields. An empty path matches no entry.
    const QString file = QFileInfo(templatePath).fileName();
    for (const Entry &e : entries())
        if (!file.isEmpty() && file.compare(QString::fromUtf8(e.file), Qt::CaseInsensitive) == 0)
            for (const auto &f : e.fields) {
                out << TField{TField::Group::Data, QString::fromUtf8(f.first), QString::fromUtf8(f.second)};
                known.insert(QString::fromUtf8(f.first).toLower());
            }

    // Totals must be known before the texts are scanned, or a printed total would also appear
    // under Used. They wait in their own list because they follow the Used fields.
    QList<TField> totals;
    for (const TReportItem &t : tpl.totals()) {
        const QString name = t.text(QStringLiteral("name"));
        totals << TField{TField::Group::Total, name, t.text(QStringLiteral("value"))};
        known.insert(name.toLower());
    }
    const QList<QPair<QString, QString>> builtIns = {
        {QStringLiteral("Page"), QStringLiteral("Номер страницы")},
        {QStringLiteral("TotalPages"), QStringLiteral("Всего страниц")},
        {QStringLiteral("PageNofM"), QStringLiteral("«Страница N из M»")},
        {QStringLiteral("Date"), QStringLiteral("Сегодняшняя дата")},
        {QStringLiteral("Time"), QStringLiteral("Текущее время")},
        {QStringLiteral("Row#"), QStringLiteral("Номер строки данных")},
    };
    for (const auto &b : builtIns)
        known.insert(b.first.toLower());

    // Names the template already prints but the catalogue does not know yet.
    for (const report::TBand &band : tpl.bands())
        for (const TReportItem &o : band.objects()) {
            if (o.kind() != TReportItem::Kind::Text)
                continue;
            for (const report::TBandLayout::Segment &s :
                 report::TBandLayout::parseText(o.text(QStringLiteral("text")))) {
                if (!s.field)
                    continue;
                // When the text does not compile as an expression, compile throws before the
                // assignment, so the whole text stays as the single name.
                QStringList names{s.text};
                try {
                    names = report::TExpression::compile(s.text)->names();
                } catch (const report::EReportError &) {
                }
                for (const QString &n : names)
                    if (!known.contains(n.toLower())) {
                        // The first spelling met is the one listed; later ones that differ in case
                        // are dropped.
                        known.insert(n.toLower());
                        out << TField{TField::Group::Used, n, QString()};
                    }
            }
        }
    out += totals;
    for (const auto &b : builtIns)
        out << TField{TField::Group::BuiltIn, b.first, b.second};
    return out;
}

} // namespace formvane
