/*
 * Builds the designer's list of names a template can print, from a fixed table keyed by template
 * file name and from the template itself. FieldsFor takes the table's names first, then notes
 * totals and built-in names, then scans the template's text objects for names none of those cover.
 * A lower-case set of names already met links these steps, so it must be filled before the scan
 * starts. The result runs in group order: data, used, totals, built-in. Nothing is kept between
 * calls except the constant table, and the template is only read.
 */
#include "FieldCatalog.h"

#include "BandLayout.h"
#include "EReportError.h"
#include "Expression.h"

#include <QFileInfo>
#include <QSet>

namespace formvane {

using report::TReportItem;

// Returns a reference to a function-local static, built on the first call and shared afterwards,
// so callers may keep it but cannot alter it. The entries hold plain pointers to string literals,
// which live as long as the program; a pointer into a temporary string would dangle here. Captions
// contain Cyrillic, so readers must convert them with QString::fromUtf8, as FieldsFor does.
const QList<TFieldCatalog::Entry> &TFieldCatalog::Entries()
{
    // The file name is matched without regard to case. First the program's nine templates (their
    // data set columns and variables, as Reports/README.md lists them), then the engine's samples.
    // Both statements print the same letter, only its request differs.
    static const QList<QPair<const char *, const char *>> statement = {{"BossNameDativ", "ФИО директора (кому)"},
                                                                       {"Building", "Дом"},
                                                                       {"City", "Город"},
                                                                       {"CompanyName", "Название фирмы"},
                                                                       {"ContractDate", "Дата договора (прописью)"},
                                                                       {"ContractNumber", "Номер договора"},
                                                                       {"DebtorName", "ФИО должника"},
                                                                       {"DebtorNameGenetiv", "ФИО должника (от кого)"},
                                                                       {"District", "Район"},
                                                                       {"PassportInfo", "Кем и когда выдан паспорт"},
                                                                       {"PassportNumber", "Номер паспорта"},
                                                                       {"PassportSeries", "Серия паспорта"},
                                                                       {"PostCode", "Индекс"},
                                                                       {"Region", "Область/Край"},
                                                                       {"Street", "Улица"},
                                                                       {"Telephone", "Телефон"}};
    // The order of names inside an entry is the order the user sees in the data group, because
    // FieldsFor appends them without sorting. File names are bare, with no folder, since only the
    // last part of the template's path is compared with them. Names within one entry are not
    // checked for repeats: a name written twice would be listed twice.
    static const QList<Entry> table = {
        {"AheadStatement.frf", statement},
        {"AllInsolventReport.frf",
         {{"Building", "Дом"},
          {"City", "Город"},
          {"CompanyName", "Название фирмы"},
          {"ContractDate", "Дата договора"},
          {"ContractNumber", "Номер договора"},
          {"CreditsCount", "Число кредитов"},
          {"Flat", "Квартира"},
          {"Name", "Имя"},
          {"Overdue", "Просрочено"},
          {"OverdueSince", "Просрочен с"},
          {"OverdueTotal", "Всего просрочено"},
          {"PatronymicName", "Отчество"},
          {"PaymentDate", "Дата отчёта"},
          {"PaymentsSum", "Выплачено"},
          {"ReportTitle", "Заголовок отчёта"},
          {"Street", "Улица"},
          {"Surname", "Фамилия"},
          {"Telephone", "Телефон"}}},
        {"CreditPaymentGraphReport.frf",
         {{"AheadPayingOff", "Досрочно"},
          {"Annua", "Аннуитет"},
          {"Balance", "Остаток"},
          {"BalanceAfterAhead", "Остаток после досрочного"},
          {"CompanyName", "Название фирмы"},
          {"ContractNumber", "Номер договора"},
          {"CreditPercents", "Проценты"},
          {"CreditPeriod", "Срок кредита, мес"},
          {"Name", "Имя"},
          {"PatronymicName", "Отчество"},
          {"PayingOff", "Гашение"},
          {"PaymentDate", "Дата платежа"},
          {"PaymentDay", "Число выплаты"},
          {"Surname", "Фамилия"},
          {"YearPercent", "Ставка, %"},
          {"ContractDate", "Дата договора"},
          {"CreditSize", "Размер кредита"}}},
        {"DebtorsForDateReport.frf",
         {{"Annua", "Аннуитет"},
          {"Building", "Дом"},
          {"City", "Город"},
          {"CompanyName", "Название фирмы"},
          {"MustBePaymentSum", "Контрольная сумма"},
          {"Name", "Имя"},
          {"PatronymicName", "Отчество"},
          {"PaymentDate", "Дата платежа"},
          {"PaymentsSum", "Выплачено"},
          {"ReportTitle", "Заголовок отчёта"},
          {"RowsCount", "Число строк"},
          {"Street", "Улица"},
          {"Surname", "Фамилия"},
          {"Telephone", "Телефон"}}},
        {"MonthForecastReport.frf",
         {{"CompanyName", "Название фирмы"},
          {"MonthName", "Месяц (в предложном падеже)"},
          {"MonthPaymentForecast", "Прогноз поступлений"},
          {"MonthPaymentReality", "Поступило"},
          {"Year", "Год"}}},
        {"PaymentHistoryReport.frf",
         {{"AheadSum", "Опережение"},
          {"CompanyName", "Название фирмы"},
          {"ContractNumber", "Номер договора"},
          {"Name", "Имя"},
          {"PatronymicName", "Отчество"},
          {"PaymentDate", "Дата платежа"},
          {"PaymentID", "Код платежа"},
          {"PaymentSum", "Платёж"},
          {"Surname", "Фамилия"},
          {"Total", "Итого"}}},
        {"PaymentReport.frf",
         {{"AheadSum", "Опережение"},
          {"CompanyName", "Название фирмы"},
          {"ContractNumber", "Номер договора"},
          {"DebtorNameGenetiv", "ФИО должника (от кого)"},
          {"OrderNumber", "Номер ордера"},
          {"PaymentDate", "Дата платежа"},
          {"PaymentInWords", "Сумма прописью"},
          {"ContractDate", "Дата договора"},
          {"PaymentSum", "Платёж по графику"},
          {"PenaltySum", "Пени"},
          {"ChiefAccountantName", "Главный бухгалтер"},
          {"CashierName", "Кассир, принявший деньги"},
          {"Total", "Итого принято"}}},
        {"PaymentsForDateReport.frf",
         {{"AheadSum", "Опережение"},
          {"CompanyName", "Название фирмы"},
          {"ContractNumber", "Номер договора"},
          {"Name", "Имя"},
          {"PatronymicName", "Отчество"},
          {"PaymentDate", "Дата платежа"},
          {"PaymentSum", "Платёж"},
          {"PaymentsCount", "Число платежей"},
          {"Surname", "Фамилия"},
          {"Total", "Итого"}}},
        {"PortfolioAtRisk.frf",
         {{"BucketCaption", "Срок просрочки (группа)"},
          {"Bucket", "Номер группы просрочки"},
          {"CompanyName", "Название фирмы"},
          {"ContractDate", "Дата договора"},
          {"ContractNumber", "Номер договора"},
          {"DaysOverdue", "Дней просрочки"},
          {"Name", "Имя"},
          {"Overdue", "Просрочено"},
          {"PatronymicName", "Отчество"},
          {"Principal", "Остаток основного долга"},
          {"PrintedPrincipal", "Остаток основного долга (до копеек)"},
          {"PrintedOverdue", "Просрочено (до копеек)"},
          {"ReportDate", "Дата отчёта"},
          {"Surname", "Фамилия"},
          {"TotalCount", "Кредитов в портфеле"},
          {"TotalPrincipal", "Остаток долга портфеля"},
          {"Par1Text", "PAR 1"},
          {"Par30Text", "PAR 30"},
          {"Par90Text", "PAR 90"},
          {"Bucket0Caption", "Группа «без просрочки»: название"},
          {"Bucket0Count", "Группа «без просрочки»: кредитов"},
          {"Bucket0Principal", "Группа «без просрочки»: остаток долга"},
          {"Bucket0Overdue", "Группа «без просрочки»: просрочено"},
          {"Bucket0Share", "Группа «без просрочки»: доля портфеля"},
          {"Bucket0Bar", "Группа «без просрочки»: высота столбика (0–1)"},
          {"Bucket1Caption", "Группа «1–30 дней»: название"},
          {"Bucket1Count", "Группа «1–30 дней»: кредитов"},
          {"Bucket1Principal", "Группа «1–30 дней»: остаток долга"},
          {"Bucket1Overdue", "Группа «1–30 дней»: просрочено"},
          {"Bucket1Share", "Группа «1–30 дней»: доля портфеля"},
          {"Bucket1Bar", "Группа «1–30 дней»: высота столбика (0–1)"},
          {"Bucket2Caption", "Группа «31–60 дней»: название"},
          {"Bucket2Count", "Группа «31–60 дней»: кредитов"},
          {"Bucket2Principal", "Группа «31–60 дней»: остаток долга"},
          {"Bucket2Overdue", "Группа «31–60 дней»: просрочено"},
          {"Bucket2Share", "Группа «31–60 дней»: доля портфеля"},
          {"Bucket2Bar", "Группа «31–60 дней»: высота столбика (0–1)"},
          {"Bucket3Caption", "Группа «61–90 дней»: название"},
          {"Bucket3Count", "Группа «61–90 дней»: кредитов"},
          {"Bucket3Principal", "Группа «61–90 дней»: остаток долга"},
          {"Bucket3Overdue", "Группа «61–90 дней»: просрочено"},
          {"Bucket3Share", "Группа «61–90 дней»: доля портфеля"},
          {"Bucket3Bar", "Группа «61–90 дней»: высота столбика (0–1)"},
          {"Bucket4Caption", "Группа «91–180 дней»: название"},
          {"Bucket4Count", "Группа «91–180 дней»: кредитов"},
          {"Bucket4Principal", "Группа «91–180 дней»: остаток долга"},
          {"Bucket4Overdue", "Группа «91–180 дней»: просрочено"},
          {"Bucket4Share", "Группа «91–180 дней»: доля портфеля"},
          {"Bucket4Bar", "Группа «91–180 дней»: высота столбика (0–1)"},
          {"Bucket5Caption", "Группа «более 180 дней»: название"},
          {"Bucket5Count", "Группа «более 180 дней»: кредитов"},
          {"Bucket5Principal", "Группа «более 180 дней»: остаток долга"},
          {"Bucket5Overdue", "Группа «более 180 дней»: просрочено"},
          {"Bucket5Share", "Группа «более 180 дней»: доля портфеля"},
          {"Bucket5Bar", "Группа «более 180 дней»: высота столбика (0–1)"}}},
        {"RespiteStatement.frf", statement},
        {"Statistics.frf",
         {{"CompanyName", "Название фирмы"}, {"CreditsCount", "Кредитов"}, {"DebtorsCount", "Должников"}}},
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

// Gives the Russian heading of a group. A new value in TField::Group needs its own case here, or
// its heading comes out empty.
QString TFieldCatalog::GroupCaption(TField::Group group)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // out a group left without a caption.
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
    // Reached only by a value that matches none of the cases; it also gives the function a result
    // on every path.
    return QString();
}

// The template path serves only to pick a table entry by name; the file is not opened and need not
// exist. Names used in the template come from the model passed in, so edits not yet saved are seen
// too.
QList<TField> TFieldCatalog::FieldsFor(const QString &templatePath, const report::TReportTemplate &tpl)
{
    QList<TField> out;
    // Holds every name met so far, whichever group it belongs to. It filters only the names found
    // by scanning the template: a total named like a data column still appears in both groups.
    QSet<QString> known; // lower case
    // An empty path gives an empty file name, which matches no entry. The data group is then
    // absent, and the columns the template prints turn up in the used group instead.
    const QString file = QFileInfo(templatePath).fileName();
    // The loop does not stop at a match, so two entries with the same file name would both add
    // their fields. For a path ending in Schedule.FRF the schedule.frf entry matches and adds six
    // names, from CreditID to Remaining.
    for (const Entry &e : Entries()) {
        if (!file.isEmpty() && file.compare(QString::fromUtf8(e.file), Qt::CaseInsensitive) == 0) {
            for (const auto &f : e.fields) {
                out << TField{TField::Group::Data, QString::fromUtf8(f.first), QString::fromUtf8(f.second)};
                known.insert(QString::fromUtf8(f.first).toLower());
            }
        }
    }

    // Totals are gathered now but appended after the scan: their names must be known before it,
    // while their place in the list is after the used names.
    QList<TField> totals;
    for (const TReportItem &t : tpl.Totals()) {
        const QString name = t.Text(QStringLiteral("name"));
        // A total has no caption of its own, so the text of its value property is shown as the
        // description.
        totals << TField{TField::Group::Total, name, t.Text(QStringLiteral("value"))};
        known.insert(name.toLower());
    }
    // TDesignPreview's value callback lists the same six names in lower case and declines to fill
    // them. A name added here but not there would be replaced by its own name in brackets when the
    // preview has no data.
    const QList<QPair<QString, QString>> builtIns = {
        {QStringLiteral("Page"), QStringLiteral("Номер страницы")},
        {QStringLiteral("TotalPages"), QStringLiteral("Всего страниц")},
        {QStringLiteral("PageNofM"), QStringLiteral("«Страница N из M»")},
        {QStringLiteral("Date"), QStringLiteral("Сегодняшняя дата")},
        {QStringLiteral("Time"), QStringLiteral("Текущее время")},
        {QStringLiteral("Row#"), QStringLiteral("Номер строки данных")},
    };
    // Registered before the scan, so a template that prints [page] does not list it as a used name
    // next to the built-in Page.
    for (const auto &b : builtIns) {
        known.insert(b.first.toLower());
    }

    // Names the template already prints but the catalogue does not know yet.
    for (const report::TBand &band : tpl.Bands()) {
        for (const TReportItem &o : band.Objects()) {
            // Only the text property of text objects is searched. A name that occurs solely in
            // another property, such as a visible condition, is not listed.
            if (o.ItemKind() != TReportItem::Kind::Text) {
                continue;
            }
            for (const report::TBandLayout::Segment &s :
                 report::TBandLayout::ParseText(o.Text(QStringLiteral("text")))) {
                // Segments not marked as fields are literal text and hold no names.
                if (!s.field) {
                    continue;
                }
                // Starts with the whole segment as a single name, the fallback when it does not
                // compile as an expression.
                QStringList names{s.text};
                try {
                    // A field may be an expression with several names, and each is listed
                    // separately. When Compile throws EReportError the assignment never happens,
                    // so the fallback stays and one malformed field does not cost the user the
                    // whole list; other exceptions pass through. An expression without names
                    // replaces the fallback with an empty list and adds nothing.
                    names = report::TExpression::Compile(s.text)->Names();
                } catch (const report::EReportError &) {
                }
                for (const QString &n : names) {
                    // Compared in lower case, but stored as written, so the first spelling wins.
                    // With schedule.frf, a template printing remaining, Debtor and DEBTOR, and
                    // having no such totals, adds just Debtor: remaining matches the column
                    // Remaining, and DEBTOR matches the Debtor added before it.
                    if (!known.contains(n.toLower())) {
                        known.insert(n.toLower());
                        // The caption stays empty because the template tells nothing about a name
                        // beyond the name itself.
                        out << TField{TField::Group::Used, n, QString()};
                    }
                }
            }
        }
    }
    out += totals;
    // Built-in names close the list and are added for any template, so the result is never empty,
    // even for a blank template without a path.
    for (const auto &b : builtIns) {
        out << TField{TField::Group::BuiltIn, b.first, b.second};
    }
    return out;
}

} // namespace formvane
