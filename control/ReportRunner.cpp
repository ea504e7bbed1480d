#include "ReportRunner.h"

#include "DataAccessFacade.h"
#include "EReportError.h"
#include "Exceptions.h"
#include "PadegFIO.h"
#include "ReportManager.h"
#include "ScreenlessDialogs.h"
#include "SystemController.h"
#include "TReport.h"

#include "PostgresDialect.h"

#include <QFileInfo>
#include <vector>

namespace quorvan {

namespace {

// The controller's windows when there is no screen: the choosers answer from the request, a
// warning is kept to be told, the prepared report goes to whoever shows it.
class TRequestDialogs : public TScreenlessDialogs {
public:
    explicit TRequestDialogs(const TReportRequest &request, const std::function<void(report::TReport &)> &show)
        : m_request(request), m_show(show)
    {
    }
    bool shown = false;

    bool SelectDate(TDateTime &chosen) override
    {
        if (m_request.Date) {
            chosen = DateToDateTime(*m_request.Date);
        }
        return m_request.Date.has_value();
    }
    bool SelectMonth(int &month, int &year) override
    {
        if (m_request.Month) {
            month = m_request.Month->first;
            year = m_request.Month->second;
        }
        return m_request.Month.has_value();
    }
    bool ExecuteCreditSelect(TCreditsList *, TDebtor *, int, int &) override
    {
        Told = QStringLiteral("У должника несколько непогашенных кредитов: укажите нужный параметром --credit.");
        return false;
    }
    void ShowWarning(const QString &text, const QString &caption) override
    {
        Told = caption + QLatin1Char('\n') + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    void ShowReport(report::TReport &prepared, const QString &) override
    {
        try {
            m_show(prepared);
        } catch (const report::EReportError &e) {
            throw Exception(e.message());
        }
        shown = true;
    }

private:
    const TReportRequest &m_request;
    const std::function<void(report::TReport &)> &m_show;
};

// A statement names one contract: "--credit" picks it among the debtor's credits.
int statementCredit(const TSystemController &controller, const TReportRequest &request)
{
    if (!request.Credit) {
        return -1;
    }
    const TCreditsList &credits = controller.Credits();
    for (int i = 0; i < credits.Count(); ++i) {
        if (credits.GetItem(i)->GetID() == *request.Credit) {
            return i;
        }
    }
    throw Exception(QStringLiteral("Кредит %1 не принадлежит должнику %2.").arg(*request.Credit).arg(request.Debtor.value_or(0)));
}

struct TReportEntry {
    const char *name;
    const char *needs;
    std::function<void(TSystemController &, TDataAccessFacade &, const TReportRequest &)> run;
};

const std::vector<TReportEntry> &entries()
{
    using C = TSystemController;
    using F = TDataAccessFacade;
    using R = TReportRequest;
    static const std::vector<TReportEntry> list{
        {"DebtorsForDateReport", "--date", [](C &c, F &, const R &) { c.BuildDebtorsForDateReport(); }},
        {"AllInsolventReport", "", [](C &c, F &, const R &) { c.BuildAllInsolventReport(); }},
        {"PaymentsForDateReport", "--date", [](C &c, F &, const R &) { c.BuildPaymentsForDateReport(); }},
        {"Statistics", "", [](C &c, F &, const R &) { c.BuildStatisticsReport(); }},
        {"MonthForecastReport", "--month", [](C &c, F &, const R &) { c.BuildMonthForecastReport(); }},
        {"AheadStatement", "--debtor", [](C &c, F &, const R &r) { c.BuildAheadStatementReport(statementCredit(c, r)); }},
        {"RespiteStatement", "--debtor", [](C &c, F &, const R &r) { c.BuildRespiteStatementReport(statementCredit(c, r)); }},
        {"CreditPaymentGraphReport", "--credit", [](C &c, F &, const R &r) { c.PrintCreditSchedule(*r.Credit); }},
        {"PaymentHistoryReport", "--credit",
         [](C &c, F &f, const R &r) {
             std::unique_ptr<TDataSet> payments = f.SelectCreditPayments(*r.Credit);
             c.PrintPaymentsHistory(payments.get());
         }},
        {"PaymentReport", "--payment", [](C &c, F &, const R &r) { c.PrintPaymentOrder(*r.Payment); }},
    };
    return list;
}

const TReportEntry *find(const QString &name)
{
    for (const auto &e : entries()) {
        if (name == QLatin1String(e.name)) {
            return &e;
        }
    }
    return nullptr;
}

} // namespace

QStringList ReportNames()
{
    QStringList names;
    for (const auto &e : entries()) {
        names << QString::fromLatin1(e.name);
    }
    return names;
}

QString ReportNeeds(const QString &name)
{
    const TReportEntry *entry = find(name);
    return entry ? QString::fromLatin1(entry->needs) : QString();
}

void RunReport(const QString &databaseFile, const TReportRequest &request, TReportManager &reports,
               const std::function<void(report::TReport &)> &show)
{
    const TReportEntry *entry = find(request.Name);
    if (!entry) {
        throw Exception(QStringLiteral("Неизвестный отчёт %1. Известны: %2.")
                            .arg(request.Name, ReportNames().join(QStringLiteral(", "))));
    }
    const QString needs = QString::fromLatin1(entry->needs);
    if ((needs == QLatin1String("--date") && !request.Date) || (needs == QLatin1String("--month") && !request.Month)
        || (needs == QLatin1String("--debtor") && !request.Debtor) || (needs == QLatin1String("--credit") && !request.Credit)
        || (needs == QLatin1String("--payment") && !request.Payment)) {
        throw Exception(QStringLiteral("Для отчёта %1 нужен параметр %2.").arg(request.Name, needs));
    }
    if (!TPostgresDialect::IsConnectionText(databaseFile) && !QFileInfo(databaseFile).isFile()) {
        throw Exception(QStringLiteral("Файл базы данных %1 не найден.").arg(databaseFile));
    }
    TDataAccessFacade facade;
    facade.Connection.Open(databaseFile);
    TRequestDialogs dialogs(request, show);
    PadegFIO padeg;
    TSystemController controller(facade, nullptr, nullptr, &dialogs, nullptr);
    controller.DelayTimer().stop();
    controller.SetReportServices(&reports, &padeg);
    if (request.Debtor) {
        if (!facade.DebtorExists(*request.Debtor)) {
            throw Exception(QStringLiteral("Должник %1 не найден.").arg(*request.Debtor));
        }
        controller.LocateDebtor(controller.DebtorsDataSet(), *request.Debtor);
    }
    entry->run(controller, facade, request);
    if (!dialogs.shown) {
        throw Exception(dialogs.Told.isEmpty() ? QStringLiteral("Отчёт не построен.") : dialogs.Told);
    }
}

} // namespace quorvan
