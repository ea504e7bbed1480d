// Lists, tables and reports saved for a spreadsheet, as the menu asks for them.

#include "ExportDesk.h"

#include "SystemController.h"

#include "DataAccessFacade.h"
#include "ExportService.h"
#include "ImportService.h"
#include "TableExportQueries.h"

namespace quorvan {

namespace {

TFieldValue money(Currency c)
{
    return TFieldValue(c);
}

TFieldValue date(TDateTime d)
{
    return TFieldValue(d);
}

TFieldValue number(qint64 n)
{
    return TFieldValue(n);
}

} // namespace

void TExportDesk::SaveDebtorsForSpreadsheet()
{
    TSystemController::TOperationGuard busy(m_main);
    QString path;
    if (!m_debtors || !m_dialogs || !m_dialogs->AskSpreadsheetFile(QStringLiteral("Должники.xlsx"), path)) {
        return;
    }
    TExportService::ExportDataSet(*m_debtors, path, QStringLiteral("Должники"), &DebtorsListColumns());
    m_dialogs->ShowStatus(
        QStringLiteral("Список должников (%1) сохранён в %2").arg(m_debtors->RecordCount()).arg(path));
}

void TExportDesk::SaveCreditsForSpreadsheet()
{
    TSystemController::TOperationGuard busy(m_main);
    QString path;
    if (!m_dialogs || !m_dialogs->AskSpreadsheetFile(QStringLiteral("Кредиты.xlsx"), path)) {
        return;
    }
    const std::vector<TSheetColumn> columns{{QStringLiteral("Номер договора"), FieldKind::String},
                                            {QStringLiteral("Дата договора"), FieldKind::DateTime},
                                            {QStringLiteral("Сумма кредита"), FieldKind::Money},
                                            {QStringLiteral("Срок, мес"), FieldKind::Integer},
                                            {QStringLiteral("Ставка, %"), FieldKind::Integer},
                                            {QStringLiteral("Число выплаты"), FieldKind::Integer},
                                            {QStringLiteral("Всего к выплате"), FieldKind::Money},
                                            {QStringLiteral("Выплачено"), FieldKind::Money},
                                            {QStringLiteral("Остаток долга"), FieldKind::Money},
                                            {QStringLiteral("Просрочек"), FieldKind::Integer},
                                            {QStringLiteral("Активных просрочек"), FieldKind::Integer}};
    std::vector<std::vector<TFieldValue>> rows;
    for (const auto &c : m_credits) {
        rows.push_back({TFieldValue(c->ContractNumber), date(c->ContractDate), money(c->CreditSize),
                        number(c->CreditPeriod), number(c->YearPercent), number(c->PaymentDay),
                        money(c->FullMustBePaymentSum), money(c->PaymentsSum), money(c->GetRemainingDebt()),
                        number(c->DelayCount), number(c->ActiveDelayCount)});
    }
    TExportService::ExportRows(columns, rows, path, QStringLiteral("Кредиты"));
    m_dialogs->ShowStatus(QStringLiteral("Список кредитов сохранён в %1").arg(path));
}

void TExportDesk::SaveScheduleForSpreadsheet(const TCredit &credit, const TPaymentSchedule &schedule)
{
    QString path;
    const QString suggested = QStringLiteral("График %1.xlsx").arg(credit.ContractNumber).replace(u'/', u'-');
    if (!m_dialogs || !m_dialogs->AskSpreadsheetFile(suggested, path)) {
        return;
    }
    const std::vector<TSheetColumn> columns{{QStringLiteral("Дата платежа"), FieldKind::DateTime},
                                            {QStringLiteral("Аннуитет"), FieldKind::Money},
                                            {QStringLiteral("Гашение"), FieldKind::Money},
                                            {QStringLiteral("Проценты"), FieldKind::Money},
                                            {QStringLiteral("Остаток"), FieldKind::Money},
                                            {QStringLiteral("Контрольная сумма"), FieldKind::Money},
                                            {QStringLiteral("Была просрочка"), FieldKind::Boolean},
                                            {QStringLiteral("Активная просрочка"), FieldKind::Boolean}};
    std::vector<std::vector<TFieldValue>> rows;
    for (const auto &r : schedule) {
        if (r->Deleted) {
            continue;
        }
        rows.push_back({date(r->PaymentDate), money(r->Annua), money(r->PayingOff), money(r->CreditPercents),
                        money(r->Balance), money(r->MustBePaymentSum), TFieldValue(r->WasDelay),
                        TFieldValue(r->ActiveDelay)});
    }
    TExportService::ExportRows(columns, rows, path, QStringLiteral("График платежей"));
}

void TExportDesk::SavePaymentsForSpreadsheet(TDataSet *payments)
{
    QString path;
    if (!payments || !m_dialogs || !m_dialogs->AskSpreadsheetFile(QStringLiteral("История платежей.xlsx"), path)) {
        return;
    }
    TExportService::ExportDataSet(*payments, path, QStringLiteral("История платежей"), &PaymentsListColumns());
}

void TExportDesk::ExportOfficeTable(const QString &table)
{
    TSystemController::TOperationGuard busy(m_main);
    QString path;
    if (!m_dialogs
        || !m_dialogs->AskSpreadsheetFile(TExportService::TableTitle(table) + QStringLiteral(".xlsx"), path)) {
        return;
    }
    qint64 rows = 0;
    m_dialogs->RunWithProgress(QStringLiteral("Сохранение таблицы «%1»...").arg(TExportService::TableTitle(table)),
                               [&](const std::function<bool(qint64, qint64)> &progress) {
                                   rows = TExportService(m_facade).ExportTable(table, path, progress);
                               });
    m_dialogs->ShowStatus(rows < 0 ? QStringLiteral("Сохранение таблицы прервано, файл не записан.")
                                   : QStringLiteral("Таблица «%1» (%2 строк) сохранена в %3")
                                         .arg(TExportService::TableTitle(table))
                                         .arg(rows)
                                         .arg(path));
}

void TExportDesk::ImportDebtorsAndCredits()
{
    TSystemController::TOperationGuard busy(m_main);
    if (!m_dialogs) {
        return;
    }
    struct TImport : IImportInterface {
        TDataAccessFacade &facade;
        TActor actor;
        TImport(TDataAccessFacade &f, const TActor &a) : facade(f), actor(a) {}
        TImportPlan CheckImportFile(const QString &path) override
        {
            return TImportService(facade, actor).CheckFile(path, Clock::Now());
        }
        TImportResult ImportRows(TImportPlan &plan) override
        {
            return TImportService(facade, actor).Import(plan, Clock::Now());
        }
    } import(m_facade, m_actor);
    m_dialogs->ExecuteImport(&import);
    m_main.ReopenDebtors();
    m_main.ShowCurrentDebtor();
}

void TExportDesk::SaveReportTable(const TReportData &data)
{
    QString path;
    if (!m_dialogs || !m_dialogs->AskSpreadsheetFile(TExportService::ReportFileName(data.Name), path)) {
        return;
    }
    if (data.Rows) {
        TExportService::ExportDataSet(*data.Rows, path, TReportService::ReportCaption(data.Name).left(31));
        return;
    }
    // A report of named values only: one row per value.
    std::vector<std::vector<TFieldValue>> rows;
    for (const QString &line : data.Variables) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0) {
            rows.push_back({TFieldValue(line.left(eq)), TFieldValue(line.mid(eq + 1).trimmed())});
        }
    }
    TExportService::ExportRows(
        {{QStringLiteral("Показатель"), FieldKind::String}, {QStringLiteral("Значение"), FieldKind::String}}, rows,
        path, TReportService::ReportCaption(data.Name).left(31));
}

} // namespace quorvan
