// The printed documents: what each report asks of the user, which data set it is given and which
// named values are computed for it.

#include "SystemController.h"

#include "AmountInWords.h"
#include "DataAccessFacade.h"
#include "PadegFIO.h"
#include "ReportManager.h"
#include "TDisplayFormat.h"
#include "TReport.h"

#include <QLocale>

namespace quorvan {

namespace {

QString variable(const QString &name, const QString &value)
{
    return QStringLiteral("%1=%2").arg(name, value);
}

QString shortDate(TDateTime date)
{
    return QLocale().toString(DateTimeToDate(date), QLocale::ShortFormat);
}

// Money in a variable prints as the templates print their money columns: whole kopecks (half away
// from zero; sums of schedule rows carry fractions of a kopeck), thousands grouped, in the
// reader's locale.
QString moneyText(Currency amount)
{
    return report::TDisplayFormat::groupedMoney(amount.raw());
}

// A contract's date as the statements write it: "20 мая 2009 г.", held together by no-break
// spaces so that a justified line never leaves the day at its end and the month on the next.
QString longDate(TDateTime date)
{
    return report::TDisplayFormat::parse(QStringLiteral("dateLong"))
        .format(report::TValue::dateTime(DateTimeToQDateTime(date)))
        .replace(QLatin1Char(' '), QChar(0x00A0));
}

} // namespace

void TSystemController::SetReportServices(TReportManager *reports, PadegFIO *padeg)
{
    m_reports = reports;
    m_padeg = padeg;
    m_creditReports = reports ? this : nullptr;
    m_historyReports = reports ? this : nullptr;
}

void TSystemController::ShowReport(const QString &name, TDataSet *dataSet, const QStringList *variables,
                                   bool preferVariables)
{
    if (!m_reports) {
        throw Exception(QStringLiteral("Печать отчётов недоступна."));
    }
    struct TPreferenceScope {
        TReportManager &manager;
        ~TPreferenceScope() { manager.PreferVariables = false; }
    } scope{*m_reports};
    m_reports->PreferVariables = preferVariables;
    m_reports->Now = DateTimeToQDateTime(Clock::Now());
    std::unique_ptr<report::TReport> prepared = m_reports->PrepareReport(name, dataSet, variables);
    m_reports->PreferVariables = false;
    if (m_dialogs) {
        m_dialogs->ShowReport(*prepared, name);
    }
}

QString TSystemController::GetCompanyNameForReport()
{
    TCompany company;
    if (m_facade.CompanyExists()) {
        m_facade.LoadCompany(&company);
    }
    // Three blanks, not nothing: an empty value would count as no variable and print "[?CompanyName]".
    if (company.CompanyName.trimmed().isEmpty()) {
        return QStringLiteral("   ");
    }
    return company.CompanyName;
}

QString TSystemController::GetMonthNameInPrepositional(int month)
{
    static const char *const names[] = {"январе", "феврале", "марте",    "апреле",  "мае",    "июне",
                                        "июле",   "августе", "сентябре", "октябре", "ноябре", "декабре"};
    if (month < 1 || month > 12) {
        return QString();
    }
    return QString::fromUtf8(names[month - 1]);
}

QString TSystemController::GetMonthPaymentForecastText(int month, int year)
{
    return moneyText(m_facade.GetMonthPaymentForecast(month, year));
}

QString TSystemController::GetMonthPaymentRealityText(int month, int year)
{
    return moneyText(m_facade.GetMonthPaymentReality(month, year));
}

void TSystemController::BuildDebtorsForDateReport()
{
    TOperationGuard busy(*this);
    TDateTime date = Clock::Now();
    if (!m_dialogs || !m_dialogs->SelectDate(date)) {
        return;
    }
    std::unique_ptr<TDataSet> rows = m_facade.SelectScheduleRowsForDate(DateOf(date));
    const QStringList variables{variable(QStringLiteral("ReportTitle"), QStringLiteral("Должники к ")),
                                variable(QStringLiteral("PaymentDate"), shortDate(date)),
                                variable(QStringLiteral("CompanyName"), GetCompanyNameForReport())};
    // The rows carry their own PaymentDate; the heading must show the chosen one.
    ShowReport(QStringLiteral("DebtorsForDateReport"), rows.get(), &variables, true);
}

void TSystemController::BuildAllInsolventReport()
{
    TOperationGuard busy(*this);
    const TDateTime today = Clock::Now();
    // One row per credit that owes money today, with what it owes: a credit of the same borrower
    // that is paid to date is no arrear and is not listed.
    std::unique_ptr<TDataSet> rows = m_facade.SelectOverdueCredits(DateOf(today));
    const QStringList variables{variable(QStringLiteral("ReportTitle"), QStringLiteral("Все задолжники на ")),
                                variable(QStringLiteral("PaymentDate"), shortDate(today)),
                                variable(QStringLiteral("CompanyName"), GetCompanyNameForReport())};
    ShowReport(QStringLiteral("AllInsolventReport"), rows.get(), &variables, true);
}

void TSystemController::BuildPaymentsForDateReport()
{
    TOperationGuard busy(*this);
    TDateTime date = Clock::Now();
    if (!m_dialogs || !m_dialogs->SelectDate(date)) {
        return;
    }
    std::unique_ptr<TDataSet> rows = m_facade.SelectPaymentsForDate(date);
    const QStringList variables{variable(QStringLiteral("PaymentDate"), shortDate(date)),
                                variable(QStringLiteral("CompanyName"), GetCompanyNameForReport())};
    ShowReport(QStringLiteral("PaymentsForDateReport"), rows.get(), &variables, true);
}

void TSystemController::BuildStatisticsReport()
{
    TOperationGuard busy(*this);
    std::unique_ptr<TDataSet> rows = m_facade.SelectStatistics();
    const QStringList variables{variable(QStringLiteral("CompanyName"), GetCompanyNameForReport())};
    ShowReport(QStringLiteral("Statistics"), rows.get(), &variables);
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
    const QStringList variables{variable(QStringLiteral("CompanyName"), GetCompanyNameForReport()),
                                variable(QStringLiteral("MonthPaymentForecast"), GetMonthPaymentForecastText(month, year)),
                                variable(QStringLiteral("MonthPaymentReality"), GetMonthPaymentRealityText(month, year)),
                                variable(QStringLiteral("MonthName"), GetMonthNameInPrepositional(month)),
                                variable(QStringLiteral("Year"), QString::number(year))};
    ShowReport(QStringLiteral("MonthForecastReport"), nullptr, &variables);
}

std::unique_ptr<TDataSet> TSystemController::BuildStatementVariables(QStringList *variables)
{
    if (!variables) {
        return nullptr;
    }
    if (!m_padeg) {
        throw Exception(QStringLiteral("Склонение имён недоступно."));
    }
    const int debtorId = GetCurrentDebtorID(m_debtors.get());
    if (!m_facade.DebtorExists(debtorId)) {
        return nullptr; // nobody under the cursor to write a statement for
    }
    std::unique_ptr<TDataSet> row = m_facade.SelectDebtorWithCompany(debtorId);
    // Without a company record the row is empty, and the boss is as unnamed as with a blank name.
    const QString bossNameDativ = m_padeg->GetFIOPadegFSAS(row->FieldByName(QStringLiteral("BossName")).AsString(), 3);
    if (bossNameDativ.isEmpty()) {
        if (m_dialogs) {
            m_dialogs->ShowWarning(QStringLiteral("Укажите ФИО коммерческого директора.\r\n\r\nЭто можно сделать в "
                                                  "меню Настройки - Сведения о фирме."),
                                   QStringLiteral("ФИО коммерческого директора не заполнено."));
        }
        return nullptr;
    }
    const QString debtorName = QStringLiteral("%1 %2 %3")
                                   .arg(row->FieldByName(QStringLiteral("Surname")).AsString(),
                                        row->FieldByName(QStringLiteral("Name")).AsString(),
                                        row->FieldByName(QStringLiteral("PatronymicName")).AsString());
    const QString debtorNameGenetiv = m_padeg->GetFIOPadegFSAS(debtorName, 2);
    *variables << variable(QStringLiteral("DebtorName"), debtorName)
               << variable(QStringLiteral("DebtorNameGenetiv"), debtorNameGenetiv)
               << variable(QStringLiteral("BossNameDativ"), bossNameDativ)
               << variable(QStringLiteral("CompanyName"), row->FieldByName(QStringLiteral("CompanyName")).AsString());
    return row;
}

bool TSystemController::ChooseStatementCredit(int index, TCredit *credit)
{
    const int debtorId = GetCurrentDebtorID(m_debtors.get());
    TCreditsList credits;
    m_facade.LoadDebtorCredits(debtorId, &credits);
    // The credit chosen in the list, when it is this borrower's.
    if (m_credits.IndexIsValid(index)) {
        for (int i = 0; i < credits.Count(); ++i) {
            if (credits.GetItem(i)->GetID() == m_credits.GetItem(index)->GetID()) {
                credit->Assign(credits.GetItem(i));
                return true;
            }
        }
    }
    int active = -1;
    int activeCount = 0;
    for (int i = 0; i < credits.Count(); ++i) {
        if (!credits.GetItem(i)->IsPaidOff()) {
            active = i;
            ++activeCount;
        }
    }
    if (activeCount == 1) {
        credit->Assign(credits.GetItem(active));
        return true;
    }
    if (activeCount == 0) {
        return true; // nothing to name: the clerk writes the contract in by hand
    }
    TDebtor debtor;
    int selected = -1;
    if (!m_dialogs || !ReadCurrentDebtor(m_debtors.get(), &debtor)
        || !m_dialogs->ExecuteCreditSelect(&credits, &debtor, -1, selected) || !credits.IndexIsValid(selected)) {
        return false;
    }
    credit->Assign(credits.GetItem(selected));
    return true;
}

void TSystemController::BuildStatementReport(const QString &name, int index)
{
    TOperationGuard busy(*this);
    QStringList variables;
    std::unique_ptr<TDataSet> row = BuildStatementVariables(&variables);
    if (!row) {
        return;
    }
    // The statement is about one contract: its number and date are written into it.
    TCredit credit;
    if (!ChooseStatementCredit(index, &credit)) {
        return;
    }
    const bool named = credit.GetID() != -1;
    variables << variable(QStringLiteral("ContractNumber"), named && !credit.ContractNumber.trimmed().isEmpty()
                                                                ? credit.ContractNumber
                                                                : QStringLiteral("__________"))
              << variable(QStringLiteral("ContractDate"),
                          named ? longDate(credit.ContractDate) : QStringLiteral("«____» ______________ 20___ г."));
    ShowReport(name, row.get(), &variables);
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
    std::unique_ptr<TDataSet> rows = m_facade.SelectCreditStatement(creditId);
    // Every page names the lender; the schedule's rows do not carry it.
    const QStringList variables{variable(QStringLiteral("CompanyName"), GetCompanyNameForReport())};
    ShowReport(QStringLiteral("CreditPaymentGraphReport"), rows.get(), &variables);
}

void TSystemController::PrintPaymentsHistory(TDataSet *payments)
{
    PrintPaymentsHistory(payments, nullptr);
}

void TSystemController::PrintPaymentsHistory(TDataSet *payments, const QStringList *variables)
{
    TOperationGuard busy(*this);
    QStringList all = variables ? *variables : QStringList();
    all << variable(QStringLiteral("CompanyName"), GetCompanyNameForReport());
    ShowReport(QStringLiteral("PaymentHistoryReport"), payments, &all);
}

void TSystemController::PrintPaymentOrder(int paymentId)
{
    TOperationGuard busy(*this);
    std::unique_ptr<TDataSet> row = m_facade.SelectPaymentOrderData(paymentId);
    if (row->IsEmpty()) {
        // The order names the organisation: without its record the query has nothing to join.
        if (!m_facade.CompanyExists()) {
            throw Exception(QStringLiteral("Приходный кассовый ордер не построен: не заполнены сведения о фирме. "
                                           "Это можно сделать в меню Настройки - Сведения о фирме."));
        }
        throw Exception(QStringLiteral("Платёж %1 не найден.").arg(paymentId));
    }
    // The receipt states the cash taken: the scheduled part and any part paid ahead together.
    QStringList variables{
        variable(QStringLiteral("PaymentInWords"), AmountInWords(row->FieldByName(QStringLiteral("Total")).AsCurrency()))};
    // "Принято от" whom: the payer in the genitive.
    const QString payer = QStringLiteral("%1 %2 %3")
                              .arg(row->FieldByName(QStringLiteral("Surname")).AsString(),
                                   row->FieldByName(QStringLiteral("Name")).AsString(),
                                   row->FieldByName(QStringLiteral("PatronymicName")).AsString())
                              .simplified();
    variables << variable(QStringLiteral("DebtorNameGenetiv"), m_padeg ? m_padeg->GetFIOPadegFSAS(payer, 2) : payer);
    ShowReport(QStringLiteral("PaymentReport"), row.get(), &variables);
}

} // namespace quorvan
