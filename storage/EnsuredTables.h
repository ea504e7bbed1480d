#pragma once

#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>

namespace quorvan {

class TConnection;

// The connections (by address and the file they have open) already known to have a store's
// tables, so the store looks at the schema once per opened file, not on every call. Shared by the
// workstation's threads (the background copy has its own connection).
class TEnsuredTables {
public:
    bool IsKnown(const TConnection &connection) const;
    void Remember(const TConnection &connection);

private:
    static QPair<quintptr, QString> keyOf(const TConnection &connection);

    mutable QMutex m_lock;
    QSet<QPair<quintptr, QString>> m_known;
};

} // namespace quorvan
