#pragma once

#include "ListColumns.h"

#include "DataSet.h"
#include "SheetWriter.h"

#include <QString>
#include <functional>
#include <vector>

namespace quorvan {

class TDataAccessFacade;

// Tables and lists saved for a spreadsheet (Excel or CSV, by the file's extension), with Russian
// column titles, money in two decimals, dates as dates.
class TExportService {
public:
    explicit TExportService(TDataAccessFacade &facade) : m_facade(facade) {}

    // Told of the rows written so far out of all; returning false stops the export, which then
    // leaves no file.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    // A whole table of the office ("debtors", "credits", "schedule", "payments"): one row per
    // record under a title row. Returns the rows written, -1 when stopped. Throws Exception.
    qint64 ExportTable(const QString &table, const QString &path, const Progress &progress = {});

    // The rows a list shows (its visible columns, under their captions) as they are in memory.
    // Every column with its title, or only the list's columns with their captions as the window
    // shows them.
    static void ExportDataSet(const TDataSet &rows, const QString &path, const QString &sheetName,
                              const std::vector<TListColumn> *shownAs = nullptr);
    // Any list: titles, kinds and rows given.
    static void ExportRows(const std::vector<TSheetColumn> &columns, const std::vector<std::vector<TFieldValue>> &rows,
                           const QString &path, const QString &sheetName);

    // The Russian title of a stored column ("CreditSize" → "Сумма кредита"); the name when unknown.
    static QString ColumnTitle(const QString &column);
    static QString TableTitle(const QString &table);
    // The file a report's table is offered under: the report as the menu names it.
    static QString ReportFileName(const QString &reportName);

private:
    TDataAccessFacade &m_facade;
};

} // namespace quorvan
