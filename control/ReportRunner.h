#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace report {
class TReport;
}

namespace quorvan {

class TReportManager;

// One report built without a window over a database file, through the controller's own report
// operation: the date and month choosers are answered from the request, the prepared report goes
// to `show` instead of the preview. The database tool writes it to PDF; the designer previews a
// template being edited with real data.
struct TReportRequest {
    QString Name;
    std::optional<int> Credit, Payment, Debtor;
    std::optional<QDate> Date;
    std::optional<std::pair<int, int>> Month; // month, year
};

// The reports, in menu order, and the option each cannot do without ("--date", "--month",
// "--debtor", "--credit", "--payment"; empty when none).
QStringList ReportNames();
QString ReportNeeds(const QString &name);

// Throws quorvan::Exception with the Russian reason when the report cannot be built.
void RunReport(const QString &databaseFile, const TReportRequest &request, TReportManager &reports,
               const std::function<void(report::TReport &)> &show);

} // namespace quorvan
