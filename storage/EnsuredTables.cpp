/*
 * Creates a store's tables when they turn out to be missing, then skips the check on later calls.
 * Ensure consults the remembered set first, runs the caller's check only on a miss, and creates
 * and fills within one transaction. The mutex is held just for a lookup or an insert, not while
 * SQL runs.
 */
#include "EnsuredTables.h"

#include "Connection.h"
#include "Query.h"

#include <QMutexLocker>

namespace quorvan {

QPair<quintptr, QString> TEnsuredTables::keyOf(const TConnection &connection)
{
    // A new file generation makes a new key, so the same name is checked again after it.
    return {reinterpret_cast<quintptr>(&connection),
            connection.FileName() + u'#' + QString::number(connection.FileGeneration())};
}

bool TEnsuredTables::IsKnown(const TConnection &connection) const
{
    QMutexLocker locker(&m_lock);
    return m_known.contains(keyOf(connection));
}

void TEnsuredTables::Remember(const TConnection &connection)
{
    QMutexLocker locker(&m_lock);
    m_known.insert(keyOf(connection));
}

void TEnsuredTables::Ensure(TConnection &connection, const std::function<bool()> &present,
                            const std::vector<const char *> &fileTables, const std::vector<const char *> &serverTables,
                            const std::function<void()> &fill)
{
    if (IsKnown(connection)) {
        return;
    }
    // Read before the transaction below opens, so it reflects the caller's depth alone.
    const bool remember = connection.transactionDepth() == 0;
    if (!present()) {
        TTransaction transaction(connection);
        if (connection.IsServer()) {
            for (const char *sql : serverTables) {
                connection.Exec(sql);
            }
        } else {
            for (const char *sql : fileTables) {
                TQuery(connection, {QString::fromUtf8(sql)}).Exec();
            }
        }
        if (fill) {
            fill();
        }
        transaction.commit();
    }
    if (remember) {
        Remember(connection);
    }
}

} // namespace quorvan
