#pragma once

#include "FieldValue.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quorvan {

class TConnection;

// The office's tables as they are written out for a spreadsheet: one row per record, the
// borrower's or the contract's name beside the keys, in key order. Rows are handed over one at a
// time, so a table of millions of rows never lies in memory whole.
class TTableExportQueries {
public:
    explicit TTableExportQueries(TConnection &connection) : m_connection(connection) {}

    // "debtors", "credits", "schedule", "payments".
    static QStringList Tables();

    struct Column {
        QString Name;
        FieldKind Kind = FieldKind::String;
    };
    qint64 Count(const QString &table);
    // columns is called once before the first row; row gets every record in turn and returns false
    // to stop. Throws Exception for a table not in Tables().
    void Read(const QString &table, const std::function<void(const std::vector<Column> &)> &columns,
              const std::function<bool(const std::vector<TFieldValue> &)> &row);

private:
    TConnection &m_connection;
};

} // namespace quorvan
