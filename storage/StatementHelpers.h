#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <variant>

namespace quorvan {

class TConnection;
class TDataSet;
class TQuery;

// A value for SetParamValue: the kind decides the text the parameter takes.
struct TDateParam {
    TDateTime value;
};
using TParamValue = std::variant<qint64, double, Currency, QString, TDateParam>;

QString DateToSQLText(bool dateOnly, TDateTime date);
// Runs a whole operation and, when a server reports that two workstations' transactions crossed
// (nothing was kept), runs it again, a few times at most. Inside a transaction of the caller it
// runs once: the caller's operation is the one to repeat.
void RunRetrying(TConnection &connection, const std::function<void()> &operation);
QString JoinFieldNames(const QStringList &names, const QString &prefix, const QString &separator,
                       const QString &suffix);
QString BuildSelectSQL(const QString &tableName, const QStringList &fields);
QString BuildInsertSQL(const QString &tableName, const QStringList &fields);
void SetParamValue(TQuery *query, const char *paramName, const TParamValue &value);
// First and last day of a month, both at midnight.
void GetMonthBounds(int month, int year, TDateTime &first, TDateTime &last);

// What every store over the program's own tables writes with. Writing operations are
// all-or-nothing: they run inside a TTransaction, which joins a caller's transaction when one is
// open, so a store's members compose into a caller's larger unit.
class TStoreBase {
protected:
    explicit TStoreBase(TConnection &connection) : m_connection(connection) {}

    // One writing statement, all-or-nothing on its own and joining a caller's transaction.
    void write(const QStringList &lines, const std::function<void(TQuery &)> &bind);
    // The same for an insert; returns the new row's key, read inside the same transaction.
    int insert(const QStringList &lines, const std::function<void(TQuery &)> &bind);
    void deleteRows(const char *table, const char *keyColumn, int key);
    // Several statements as one all-or-nothing unit.
    void inTransaction(const std::function<void()> &work);
    // Runs the operation again after a deadlock or serialization failure on a server.
    void retrying(const std::function<void()> &operation);
    bool exists(const QStringList &lines, const char *param, int key);
    std::unique_ptr<TDataSet> open(const QStringList &lines, std::unique_ptr<TDataSet> dataSet = nullptr);
    int lastInsertRowID();
    bool debtorExists(int debtorId);
    bool creditExists(int creditId);
    void requireDebtor(int debtorId);
    void requireCredit(int creditId);

    TConnection &m_connection;
};

} // namespace quorvan
