#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace quorvan {

// The rows of a table a person prepared in a spreadsheet, as texts: a CSV file (";" or ","
// between cells, UTF-8 or Windows-1251) or the first sheet of an .xlsx workbook (dates there come
// out as "ДД.ММ.ГГГГ", numbers with a point). Throws Exception with the Russian reason.
class TSheetReader {
public:
    static std::vector<QStringList> Read(const QString &path);
    static std::vector<QStringList> ParseCsv(const QByteArray &bytes);
    static std::vector<QStringList> ParseXlsx(const QByteArray &zip);
};

} // namespace quorvan
