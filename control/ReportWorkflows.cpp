// The printed documents as the menu makes them: ask the window what the report needs, let the
// report service build it, show the preview.

#include "SystemController.h"

#include "Report.h"
#include "ReportManager.h"
#include "ReportService.h"

namespace quorvan {

void TSystemController::SetReportServices(TReportManager *reports, PadegFIO *padeg)
{
    m_reports = reports;
    m_padeg = padeg;
    m_creditReports = reports ? this : nullptr;
    m_historyReports = reports ? this : nullptr;
}

void TSystemController::ShowReport(const TReportData &data)
{
    if (!m_reports) {
        throw Exception(QStringLiteral("Печать отчётов недоступна."));
    }
    std::unique_ptr<report::TReport> prepared = TReportService::Prepare(*m_reports, data, Clock::Now());
    if (m_dialogs) {
        m_dialogs->ShowReportWithTable(*prepared, data.Name, [this, &data] { SaveReportTable(data); });
    }
}

TReportService TSystemController::ReportService()
{
    return TReportService(m_facade, m_padeg, m_actor);
}

QString TSystemController::GetMonthNameInPrepositional(int month)
{
    return TReportService::MonthNameInPrepositional(month);
}

QString TSystemController::GetMonthPaymentForecastText(int month, int year)
{
    return ReportService().MonthPaymentForecastText(month, year);
}

void TSystemController::BuildDebtorsForDateReport()
{
    TOperationGuard busy(*this);
    TDateTime date = Clock::Now();
    if (!m_dialogs || !m_dialogs->SelectDate(date)) {
        return;
    }
    ShowReport(ReportService().DebtorsForDate(date));
}

void TSystemController::BuildAllInsolventReport()
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().AllInsolvent(Clock::Now()));
}

void TSystemController::BuildPaymentsForDateReport()
{
    TOperationGuard busy(*this);
    TDateTime date = Clock::Now();
    if (!m_dialogs || !m_dialogs->SelectDate(date)) {
        return;
    }
    ShowReport(ReportService().PaymentsForDate(date));
}

void TSystemController::BuildStatisticsReport()
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().Statistics());
}

void TSystemController::BuildMonthForecastReport()
{
    TOperationGuard busy(*this);
    const QDate today = DateTimeToDate(Clock::Now());
    int month = today.month();
    int year = today.year();
    if (!m_dialogs || !m_dialogs->SelectMonth(month, year)) {
        return;
    }
    ShowReport(ReportService().MonthForecast(month, year));
}

void TSystemController::BuildPortfolioAtRiskReport()
{
    TOperationGuard busy(*this);
    TDateTime date = Clock::Now();
    if (!m_dialogs || !m_dialogs->SelectDate(date)) {
        return;
    }
    TReportRequest request;
    request.Name = QStringLiteral("PortfolioAtRisk");
    request.Date = DateTimeToDate(date);
    ShowReport(ReportService().Build(request));
}

void TSystemController::BuildStatementReport(const QString &name, int index)
{
    TOperationGuard busy(*this);
    TReportService service = ReportService();
    const int debtorId = GetCurrentDebtorID(m_debtors.get());
    std::optional<TReportData> statement;
    try {
        statement = service.StatementHead(name, debtorId);
    } catch (const EReportRefused &e) {
        if (m_dialogs) {
            m_dialogs->ShowWarning(e.message(), e.Caption);
        }
        return;
    }
    if (!statement) {
        return; // nobody under the cursor to write a statement for
    }
    // The statement is about one contract: its number and date are written into it.
    TCreditsList credits;
    bool several = false;
    int chosen = service.StatementCredit(
        debtorId, m_credits.IndexIsValid(index) ? m_credits.GetItem(index)->GetID() : -1, &credits, &several);
    if (several) {
        TDebtor debtor;
        chosen = -1;
        if (!m_dialogs || !ReadCurrentDebtor(m_debtors.get(), &debtor)
            || !m_dialogs->ExecuteCreditSelect(&credits, &debtor, -1, chosen) || !credits.IndexIsValid(chosen)) {
            return;
        }
    }
    TReportService::AddStatementContract(*statement, chosen >= 0 ? *credits.GetItem(chosen) : TCredit());
    ShowReport(*statement);
}

void TSystemController::BuildAheadStatementReport(int index)
{
    BuildStatementReport(QStringLiteral("AheadStatement"), index);
}

void TSystemController::BuildRespiteStatementReport(int index)
{
    BuildStatementReport(QStringLiteral("RespiteStatement"), index);
}

void TSystemController::PrintCreditSchedule(int creditId)
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().CreditSchedule(creditId));
}

void TSystemController::PrintCreditContract(int creditId)
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().CreditContract(creditId));
}

void TSystemController::PrintExpenseOrder(int creditId)
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().ExpenseOrder(creditId));
}

void TSystemController::BuildCashDayReport()
{
    TOperationGuard busy(*this);
    TDateTime date = Clock::Now();
    if (!m_dialogs || !m_dialogs->SelectDate(date)) {
        return;
    }
    ShowReport(ReportService().CashDay(date));
}

void TSystemController::PrintPenaltyStatement(int creditId)
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().PenaltyStatement(creditId, Clock::Now()));
}

void TSystemController::PrintPaymentsHistory(TDataSet *payments)
{
    PrintPaymentsHistory(payments, nullptr);
}

void TSystemController::PrintPaymentsHistory(TDataSet *payments, const QStringList *variables)
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().PaymentsHistory(payments, variables));
}

void TSystemController::PrintPaymentOrder(int paymentId)
{
    TOperationGuard busy(*this);
    ShowReport(ReportService().PaymentOrder(paymentId));
}

} // namespace quorvan
