#pragma once

#include "FieldValue.h"

#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Statement;
}

namespace quorvan {

class TConnection;
class TPgResult;
struct TPgStatementText;

// One statement on the connection: text from lines, parameters bound by name (a name the
// statement lacks is skipped), columns read by name according to their declared type (on a
// server, the result's type codes). Engine errors come out as EDatabaseError with the engine's
// message.
class TQuery {
public:
    // The longest text a bound parameter or a read column may hold (the stored columns' width).
    static constexpr int MaxTextLength = 255;

    TQuery(TConnection &connection, const QStringList &lines);
    ~TQuery();
    TQuery(const TQuery &) = delete;
    TQuery &operator=(const TQuery &) = delete;

    static QString JoinLines(const QStringList &lines);

    void BindInteger(const char *name, qint64 value);
    // Refuses, naming the field, a text the code page cannot hold or that is longer than a
    // column may be read back, so nothing is written that would come back different.
    void BindString(const char *name, const QString &value);
    void BindMoney(const char *name, Currency value);
    void BindDateTime(const char *name, TDateTime value);
    // A text of the program's own making that may pass the typed columns' width (the operations
    // journal's before and after): still refused when the code page cannot hold it.
    void BindLongString(const char *name, const QString &value);
    // A text that is already in its stored form (dates from DateToSQLText).
    void BindRawText(const char *name, const QString &ascii);
    void BindNull(const char *name);

    // Runs a statement that returns no rows; the number of rows it inserted, changed or deleted.
    int Exec();
    // Makes the statement ready to run again with new values: a bulk writer keeps one per table.
    void Reset();
    // Steps to the next row; false at the end.
    bool Next();

    int ColumnCount() const;
    QString ColumnName(int index) const;
    FieldKind ColumnKind(int index) const;
    // The current row's value of a column, typed by the column's declared type.
    TFieldValue Value(int index) const;
    TFieldValue Value(const char *name) const;
    // An integer column by place, without a typed value: for a key read on each of many rows
    // most of which are passed over.
    qint64 IntegerAt(int index) const;
    // A column of the program's own ASCII text, of any length (texts typed by users stop at 255).
    QString RawText(const char *name) const;
    int ColumnIndex(const char *name) const;
    // A text column read whole, as BindLongString wrote it.
    QString LongText(const char *name) const;

private:
    int index(const char *name) const;
    const char *declaredType(int index) const;
    SQLite::Statement &stmt() const { return *m_stmt; }
    // The server's side: values wait as text until the statement runs, the whole result is read
    // at once.
    void bindServer(int index, std::optional<std::string> value);
    // text has room for one more character after length.
    void bindAscii(const char *name, char *text, int length);
    void runOnServer() const;
    const TPgResult &result() const;

    TConnection &m_connection;
    bool m_onServer = false;
    std::shared_ptr<const TPgStatementText> m_serverText;
    std::vector<std::optional<std::string>> m_serverValues;
    mutable std::shared_ptr<TPgResult> m_result;
    mutable std::vector<QString> m_serverNames;
    mutable int m_row = -1;
    std::unique_ptr<SQLite::Statement> m_stmt;
    std::string m_sql;
    int m_generation = 0;
    mutable std::vector<std::optional<std::string>> m_declared;
    mutable std::vector<FieldKind> m_kinds;
};

// Russian caption of a stored column, for messages about what the user typed.
QString ColumnCaption(const char *columnName);

} // namespace quorvan
