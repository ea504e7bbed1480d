#pragma once

#include "Desk.h"
#include "ReportData.h"

namespace quorvan {

// Spreadsheets out and in: the lists as shown, a whole table of the office, a report's data, a
// credit's schedule and payments; the import of borrowers and credits.
class TExportDesk : public TDesk {
public:
    explicit TExportDesk(TSystemController &main) : TDesk(main) {}

    // Saved for a spreadsheet (.xlsx or .csv, by the name the user gives): the borrowers list as
    // shown, the current borrower's credits, a whole table of the office with a progress bar
    // ("debtors", "credits", "schedule", "payments"), a credit's schedule, and a report's data.
    void SaveDebtorsForSpreadsheet();
    void SaveCreditsForSpreadsheet();
    void ExportOfficeTable(const QString &table);
    void SaveScheduleForSpreadsheet(const TCredit &credit, const TPaymentSchedule &schedule);
    void SavePaymentsForSpreadsheet(TDataSet *payments);
    void SaveReportTable(const TReportData &data);
    // "Импорт должников и кредитов…": the import window over this database, the list reread after.
    void ImportDebtorsAndCredits();
};

} // namespace quorvan
