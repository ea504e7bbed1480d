#pragma once

#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

namespace quorvan {

class TConnection;

// The connections (by address and the file they have open) already known to have a store's
// tables, so the store looks at the schema once per opened file, not on every call. Shared by the
// workstation's threads (the background copy has its own connection).
class TEnsuredTables {
public:
    bool IsKnown(const TConnection &connection) const;
    void Remember(const TConnection &connection);

    // Makes the store's tables when `present` says the database lacks them: the statements of the
    // engine at hand, then `fill` (the shipped rows), in one transaction. Made inside a caller's
    // transaction, the tables may yet be rolled back with it: only a check outside any
    // transaction is remembered.
    void Ensure(TConnection &connection, const std::function<bool()> &present,
                const std::vector<const char *> &fileTables, const std::vector<const char *> &serverTables,
                const std::function<void()> &fill = {});

private:
    static QPair<quintptr, QString> keyOf(const TConnection &connection);

    mutable QMutex m_lock;
    QSet<QPair<quintptr, QString>> m_known;
};

} // namespace quorvan
