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
    qint64 FileBytes = 48ll * 1024 * 1024;          // the file as it lies on the disk
    qint64 SheetBytes = 256ll * 1024 * 1024;        // the sheet's XML, unpacked
    qint64 SharedStringsBytes = 16ll * 1024 * 1024; // the workbook's shared texts, unpacked
    qint64 StylesBytes = 16ll * 1024 * 1024;        // its styles, unpacked
    // One piece of XML the parser must hold whole before it can hand it on: a text, a comment,
    // the blanks between two tags.
    qint64 TokenBytes = 8ll * 1024 * 1024;
    int SharedStrings = 300000;
    int Rows = 200000;
    int Columns = 256; // A … IV
    // Every cell of every row up to the row's last filled one, the empty ones before it included.
    qint64 Cells = 2500000;
    // The characters of all the cells together (a shared text counts wherever it stands).
    qint64 TextChars = 32ll * 1024 * 1024;
};

// The rows read, kept compact: a row's cells lie end to end in one text, with where each ends,
// so a table of a hundred thousand rows takes little more than its characters. A row ends at its
// last filled cell.
class TSheetRows {
public:
    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    // The row's cells, made when asked.
    QStringList operator[](size_t row) const;
    // Sets a cell; the empty cells before it in its row read as empty texts.
    void Set(size_t row, int column, const QString &text);

private:
    struct TRow {
        QString Text;
        std::vector<qint32> Ends; // where each cell's text ends in Text
    };
    void pack(size_t row);
    std::vector<TRow> m_rows;
    size_t m_open = 0; // the row still growing: its buffers are trimmed when another is begun
};

// The rows of a table a person prepared in a spreadsheet, as texts: a CSV file (";" or ","
// between cells, UTF-8 or Windows-1251) or the first sheet of an .xlsx workbook (dates there come
// out as "ДД.ММ.ГГГГ", numbers with a point). Throws Exception with the Russian reason.
class TSheetReader {
public:
    static TSheetRows Read(const QString &path, const TSheetLimits &limits = TSheetLimits());
    static TSheetRows ParseCsv(const QByteArray &bytes, const TSheetLimits &limits = TSheetLimits());
    // The workbook's parts are unpacked and read a piece at a time, never whole.
    static TSheetRows ParseXlsx(const QByteArray &zip, const TSheetLimits &limits = TSheetLimits());
    // Whether every sheet of a workbook just written unpacks whole and ends as a sheet ends. The
    // workbook library keeps a sheet's rows in a temporary file and does not notice when the disk
    // cuts it short: the workbook is then well packed and yet holds half a sheet.
    static bool SheetsAreWhole(const QString &path);
};

} // namespace quorvan
