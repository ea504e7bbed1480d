#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace quorvan {

// How much of a spreadsheet is read at all. A file past any of them is refused with a Russian
// message naming the limit, before it can take the memory or the time it asks for: a workbook is
// a zip, and a few hundred kilobytes of it can unpack into gigabytes.
struct TSheetLimits {
    qint64 FileBytes = 64ll * 1024 * 1024;          // the file as it lies on the disk
    qint64 SheetBytes = 256ll * 1024 * 1024;        // the sheet's XML, unpacked
    qint64 SharedStringsBytes = 64ll * 1024 * 1024; // the workbook's shared texts, unpacked
    qint64 StylesBytes = 16ll * 1024 * 1024;        // its styles, unpacked
    // One piece of XML the parser must hold whole before it can hand it on: a text, a comment,
    // the blanks between two tags.
    qint64 TokenBytes = 8ll * 1024 * 1024;
    int SharedStrings = 1000000;
    int Rows = 200000;
    int Columns = 256; // A … IV
    // Every cell of every row up to the row's last filled one, the empty ones before it included.
    qint64 Cells = 2500000;
};

// The rows of a table a person prepared in a spreadsheet, as texts: a CSV file (";" or ","
// between cells, UTF-8 or Windows-1251) or the first sheet of an .xlsx workbook (dates there come
// out as "ДД.ММ.ГГГГ", numbers with a point). Throws Exception with the Russian reason. A row
// ends at its last filled cell.
class TSheetReader {
public:
    static std::vector<QStringList> Read(const QString &path, const TSheetLimits &limits = TSheetLimits());
    static std::vector<QStringList> ParseCsv(const QByteArray &bytes, const TSheetLimits &limits = TSheetLimits());
    // The workbook's parts are unpacked and read a piece at a time, never whole.
    static std::vector<QStringList> ParseXlsx(const QByteArray &zip, const TSheetLimits &limits = TSheetLimits());
    // Whether every sheet of a workbook just written unpacks whole and ends as a sheet ends. The
    // workbook library keeps a sheet's rows in a temporary file and does not notice when the disk
    // cuts it short: the workbook is then well packed and yet holds half a sheet.
    static bool SheetsAreWhole(const QString &path);
};

} // namespace quorvan
