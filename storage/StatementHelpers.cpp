#include "StatementHelpers.h"

#include "Connection.h"
#include "DataSet.h"
#include "PostgresDialect.h"
#include "Query.h"
#include "SQLiteDialect.h"
#include "StorageErrors.h"

#include <QLocale>

namespace quorvan {

QString DateToSQLText(bool dateOnly, TDateTime date)
{
    return TSQLiteDialect::DateText(dateOnly, date);
}

QString JoinFieldNames(const QStringList &names, const QString &prefix, const QString &separator, const QString &suffix)
{
    QStringList items;
    items.reserve(names.size());
    for (const QString &name : names) {
        items.append(prefix + name + suffix);
    }
    return items.join(separator);
}

QString BuildSelectSQL(const QString &tableName, const QStringList &fields)
{
    return QStringLiteral("SELECT %1 FROM %2")
        .arg(JoinFieldNames(fields, QString(), QStringLiteral(", "), QString()), tableName);
}

QString BuildInsertSQL(const QString &tableName, const QStringList &fields)
{
    return QStringLiteral("INSERT INTO %1 (%2)\r\nVALUES (%3)")
        .arg(tableName, JoinFieldNames(fields, QString(), QStringLiteral(", "), QString()),
             JoinFieldNames(fields, QStringLiteral(":"), QStringLiteral(", "), QString()));
}

void SetParamValue(TQuery *query, const char *paramName, const TParamValue &value)
{
    if (!query) {
        return;
    }
    struct V {
        TQuery *q;
        const char *n;
        void operator()(qint64 v) const { q->BindInteger(n, v); }
        // The general text with a point, whatever the user's decimal separator is.
        void operator()(double v) const { q->BindRawText(n, QLocale::c().toString(v, 'g', 15)); }
        void operator()(Currency v) const { q->BindMoney(n, v); }
        void operator()(const QString &v) const { q->BindString(n, v); }
        void operator()(TDateParam v) const { q->BindDateTime(n, v.value); }
    };
    std::visit(V{query, paramName}, value);
}

void GetMonthBounds(int month, int year, TDateTime &first, TDateTime &last)
{
    const QDate start(year, month, 1);
    first = DateToDateTime(start);
    last = DateToDateTime(QDate(year, month, start.daysInMonth()));
}

bool TStoreBase::debtorExists(int debtorId)
{
    return exists({QStringLiteral("SELECT DebtorID FROM Debtors"), QStringLiteral("WHERE DebtorID = :DebtorID")},
                  "DebtorID", debtorId);
}

bool TStoreBase::creditExists(int creditId)
{
    return exists({QStringLiteral("SELECT CreditID FROM Credits"), QStringLiteral("WHERE CreditID = :CreditID")},
                  "CreditID", creditId);
}

int TStoreBase::lastInsertRowID()
{
    if (m_connection.IsServer()) {
        // The server handed the key back with the insert itself.
        return static_cast<int>(m_connection.LastInsertRowId());
    }
    TQuery q(m_connection, {TSQLiteDialect::LastInsertIdSQL()});
    return q.Next() ? q.Value("Idn").AsInt() : 0;
}

void TStoreBase::requireDebtor(int debtorId)
{
    if (!debtorExists(debtorId)) {
        throw EDebtorNotExistsException(debtorId);
    }
}

void TStoreBase::requireCredit(int creditId)
{
    if (!creditExists(creditId)) {
        throw ECreditNotExistsException(creditId);
    }
}

void TStoreBase::write(const QStringList &lines, const std::function<void(TQuery &)> &bind)
{
    retrying([&] {
        TTransaction transaction(m_connection);
        {
            TQuery q(m_connection, lines);
            bind(q);
            q.Exec();
        }
        transaction.commit();
    });
}

void TStoreBase::retrying(const std::function<void()> &operation)
{
    RunRetrying(m_connection, operation);
}

void RunRetrying(TConnection &connection, const std::function<void()> &operation)
{
    // Only the outermost operation runs again: inside a caller's transaction the caller's whole
    // work was lost, so the failure goes up to whoever began it.
    for (int attempt = 0;; ++attempt) {
        try {
            operation();
            return;
        } catch (const EDatabaseRetry &) {
            if (connection.transactionDepth() > 0 || attempt >= TPostgresDialect::Retries) {
                throw;
            }
        }
    }
}

int TStoreBase::insert(const QStringList &lines, const std::function<void(TQuery &)> &bind)
{
    int id = 0;
    inTransaction([&] {
        write(lines, bind);
        id = lastInsertRowID();
    });
    return id;
}

void TStoreBase::inTransaction(const std::function<void()> &work)
{
    retrying([&] {
        TTransaction transaction(m_connection);
        work();
        transaction.commit();
    });
}

void TStoreBase::deleteRows(const char *table, const char *keyColumn, int key)
{
    write({QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)),
           QStringLiteral("WHERE %1 = :%1").arg(QLatin1String(keyColumn))},
          [&](TQuery &q) { q.BindInteger(keyColumn, key); });
}

bool TStoreBase::exists(const QStringList &lines, const char *param, int key)
{
    TQuery query(m_connection, lines);
    query.BindInteger(param, key);
    return query.Next();
}

std::unique_ptr<TDataSet> TStoreBase::open(const QStringList &lines, std::unique_ptr<TDataSet> dataSet)
{
    if (!dataSet) {
        dataSet = std::make_unique<TDataSet>(m_connection, lines);
    }
    dataSet->Open();
    return dataSet;
}

} // namespace quorvan
