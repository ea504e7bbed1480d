#pragma once

#include "FieldValue.h"

#include <QString>
#include <memory>
#include <vector>

namespace quorvan {

// One column of a table written for a spreadsheet: its title and what its cells hold.
struct TSheetColumn {
    QString Title;
    FieldKind Kind = FieldKind::String;
    // A date column whose values carry a time of day (payment moments) shows it.
    bool WithTime = false;
};

// A table written row by row into a file a spreadsheet opens: a title row with the columns'
// titles, then one row per record. Money goes out in whole kopecks with two decimals, dates as
// dates, numbers as numbers.
class TSheetWriter {
public:
    virtual ~TSheetWriter() = default;
    virtual void Begin(const QString &sheetName, const std::vector<TSheetColumn> &columns) = 0;
    virtual void Row(const std::vector<TFieldValue> &values) = 0;
    // Writes what is left and closes the file; throws Exception with the Russian reason.
    virtual void Finish() = 0;

    // By the file's extension: ".xlsx" an Excel workbook, ".csv" text as Russian Excel opens it
    // (UTF-8 with a byte order mark, ";" between cells, decimal commas). Throws Exception for any
    // other name.
    static std::unique_ptr<TSheetWriter> ForFile(const QString &path);
    static std::unique_ptr<TSheetWriter> Xlsx(const QString &path);
    static std::unique_ptr<TSheetWriter> Csv(const QString &path);

    // The most data rows one worksheet takes (Excel's 1 048 576 rows less the title row); a longer
    // table goes on into sheets named "… (2)", "… (3)".
    static constexpr int MaxRowsPerSheet = 1048575;
};

// A cell as a CSV file writes it ("1234,50", "20.05.2009"), without quoting.
QString CsvCellText(const TFieldValue &value, const TSheetColumn &column);

} // namespace quorvan
