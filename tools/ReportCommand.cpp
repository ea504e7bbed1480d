#include "ReportCommand.h"

#include "ScreenlessDialogs.h"

#include "DataAccessFacade.h"
#include "EReportError.h"
#include "Exceptions.h"
#include "PadegFIO.h"
#include "ReportManager.h"
#include "SystemController.h"
#include "TReport.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace quorvan {

namespace {

void complain(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputs("\n", stderr);
}

// The controller's windows when there is no screen: choosers answer from the command line, a
// warning is kept to be told, the prepared report goes to the PDF file.
class TCommandLineDialogs : public TScreenlessDialogs {
public:
    std::optional<TDateTime> date;
    std::optional<std::pair<int, int>> month;
    QString pdfPath;
    QString warning;
    bool written = false;

    void ShowError(const QString &message) override { warning = message; }
    void ShowNotice(const QString &text, const QString &) override { warning = text; }
    bool SelectDate(TDateTime &chosen) override
    {
        if (date) {
            chosen = *date;
        }
        return date.has_value();
    }
    bool SelectMonth(int &m, int &y) override
    {
        if (month) {
            m = month->first;
            y = month->second;
        }
        return month.has_value();
    }
    void ShowWarning(const QString &text, const QString &caption) override
    {
        warning = caption + QLatin1Char('\n') + QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    void ShowReport(report::TReport &prepared, const QString &) override
    {
        try {
            prepared.exportPdf(pdfPath);
        } catch (const report::EReportError &e) {
            throw Exception(e.message());
        }
        written = true;
    }
};

struct TOptions {
    std::optional<int> credit, payment, debtor;
    std::optional<QDate> date;
    std::optional<std::pair<int, int>> month;
    std::optional<QDateTime> now;
    QString pdf;
};

struct TReportEntry {
    const char *name;
    const char *needs; // the option the report cannot do without, or nullptr
    std::function<void(TSystemController &, TDataAccessFacade &, const TOptions &)> run;
};

const std::vector<TReportEntry> &entries()
{
    static const std::vector<TReportEntry> list{
        {"DebtorsForDateReport", "--date", [](TSystemController &c, TDataAccessFacade &, const TOptions &) { c.BuildDebtorsForDateReport(); }},
        {"AllInsolventReport", nullptr, [](TSystemController &c, TDataAccessFacade &, const TOptions &) { c.BuildAllInsolventReport(); }},
        {"PaymentsForDateReport", "--date", [](TSystemController &c, TDataAccessFacade &, const TOptions &) { c.BuildPaymentsForDateReport(); }},
        {"Statistics", nullptr, [](TSystemController &c, TDataAccessFacade &, const TOptions &) { c.BuildStatisticsReport(); }},
        {"MonthForecastReport", "--month", [](TSystemController &c, TDataAccessFacade &, const TOptions &) { c.BuildMonthForecastReport(); }},
        {"AheadStatement", "--debtor", [](TSystemController &c, TDataAccessFacade &, const TOptions &) { c.BuildAheadStatementReport(); }},
        {"RespiteStatement", "--debtor", [](TSystemController &c, TDataAccessFacade &, const TOptions &) { c.BuildRespiteStatementReport(); }},
        {"CreditPaymentGraphReport", "--credit",
         [](TSystemController &c, TDataAccessFacade &, const TOptions &o) { c.PrintCreditSchedule(*o.credit); }},
        {"PaymentHistoryReport", "--credit",
         [](TSystemController &c, TDataAccessFacade &f, const TOptions &o) {
             std::unique_ptr<TDataSet> payments = f.SelectCreditPayments(*o.credit);
             c.PrintPaymentsHistory(payments.get());
         }},
        {"PaymentReport", "--payment", [](TSystemController &c, TDataAccessFacade &, const TOptions &o) { c.PrintPaymentOrder(*o.payment); }},
    };
    return list;
}

std::optional<int> positive(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok && v > 0 ? std::optional<int>(v) : std::nullopt;
}

} // namespace

QStringList ReportCommandNames()
{
    QStringList names;
    for (const auto &e : entries()) {
        names << QString::fromLatin1(e.name);
    }
    return names;
}

int RunReportCommand(const QStringList &args)
{
    // args: FILE NAME [options]
    if (args.size() < 2) {
        complain(QStringLiteral("Укажите файл базы данных и название отчёта."));
        return 2;
    }
    const QString file = args.at(0);
    const QString name = args.at(1);
    TOptions options;
    for (int i = 2; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (i + 1 >= args.size()) {
            complain(QStringLiteral("После %1 нужно значение.").arg(option));
            return 2;
        }
        const QString value = args.at(++i);
        bool bad = false;
        if (option == QLatin1String("--credit")) {
            options.credit = positive(value);
            bad = !options.credit;
        } else if (option == QLatin1String("--payment")) {
            options.payment = positive(value);
            bad = !options.payment;
        } else if (option == QLatin1String("--debtor")) {
            options.debtor = positive(value);
            bad = !options.debtor;
        } else if (option == QLatin1String("--date")) {
            const QDate d = QDate::fromString(value, Qt::ISODate);
            bad = !d.isValid();
            options.date = d;
        } else if (option == QLatin1String("--month")) {
            const QDate d = QDate::fromString(value + QStringLiteral("-01"), Qt::ISODate);
            bad = !d.isValid();
            options.month = std::make_pair(d.month(), d.year());
        } else if (option == QLatin1String("--now")) {
            const QDateTime t = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm"));
            bad = !t.isValid();
            options.now = t;
        } else if (option == QLatin1String("--pdf")) {
            options.pdf = value;
        } else {
            complain(QStringLiteral("Неизвестный параметр %1.").arg(option));
            return 2;
        }
        if (bad) {
            complain(QStringLiteral("Неверное значение %1 для %2.").arg(value, option));
            return 2;
        }
    }
    const TReportEntry *entry = nullptr;
    for (const auto &e : entries()) {
        if (name == QLatin1String(e.name)) {
            entry = &e;
        }
    }
    if (!entry) {
        complain(QStringLiteral("Неизвестный отчёт %1. Известны: %2.").arg(name, ReportCommandNames().join(QStringLiteral(", "))));
        return 2;
    }
    if (options.pdf.isEmpty()) {
        complain(QStringLiteral("Укажите файл результата: --pdf ФАЙЛ.pdf"));
        return 2;
    }
    const QString needs = entry->needs ? QString::fromLatin1(entry->needs) : QString();
    if ((needs == QLatin1String("--date") && !options.date) || (needs == QLatin1String("--month") && !options.month)
        || (needs == QLatin1String("--debtor") && !options.debtor) || (needs == QLatin1String("--credit") && !options.credit)
        || (needs == QLatin1String("--payment") && !options.payment)) {
        complain(QStringLiteral("Для отчёта %1 нужен параметр %2.").arg(name, needs));
        return 2;
    }
    if (!QFileInfo::exists(file)) {
        complain(QStringLiteral("Файл базы данных %1 не найден.").arg(file));
        return 1;
    }

    std::optional<TClockScope> clock;
    if (options.now) {
        clock.emplace(*options.now);
    }
    TDataAccessFacade facade;
    facade.Connection.Open(file);
    TCommandLineDialogs dialogs;
    dialogs.pdfPath = options.pdf;
    if (options.date) {
        dialogs.date = DateToDateTime(*options.date);
    }
    dialogs.month = options.month;
    TReportManager reports;
    PadegFIO padeg;
    TSystemController controller(facade, nullptr, nullptr, &dialogs, nullptr);
    controller.DelayTimer().stop();
    controller.SetReportServices(&reports, &padeg);
    if (options.debtor) {
        if (!facade.DebtorExists(*options.debtor)) {
            complain(QStringLiteral("Должник %1 не найден.").arg(*options.debtor));
            return 1;
        }
        controller.LocateDebtor(controller.DebtorsDataSet(), *options.debtor);
    }
    entry->run(controller, facade, options);
    if (!dialogs.written) {
        complain(dialogs.warning.isEmpty() ? QStringLiteral("Отчёт не построен.") : dialogs.warning);
        return 1;
    }
    std::fputs(QStringLiteral("Отчёт %1 записан в %2\n").arg(name, options.pdf).toUtf8().constData(), stdout);
    return 0;
}

} // namespace quorvan
