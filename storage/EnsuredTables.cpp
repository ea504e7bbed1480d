#include "EnsuredTables.h"

#include "Connection.h"

#include <QMutexLocker>

namespace quorvan {

QPair<quintptr, QString> TEnsuredTables::keyOf(const TConnection &connection)
{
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

} // namespace quorvan
