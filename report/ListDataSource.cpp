/*
 * Serves rows held in memory through a cursor: m_current is -1 until First finds a row, and stands
 * one past the last row once Next has run out.
 */
#include "ListDataSource.h"

namespace report {

TListDataSource::TListDataSource(const QStringList &columns) : m_columns(columns)
{
    for (int i = 0; i < columns.size(); ++i) {
        // When names differ only in case, the last one's position wins.
        m_index.insert(columns.at(i).toLower(), i);
    }
}

void TListDataSource::AddRow(const QList<TValue> &row)
{
    m_rows.append(row);
}

bool TListDataSource::First()
{
    m_current = m_rows.isEmpty() ? -1 : 0;
    return m_current == 0;
}

bool TListDataSource::Next()
{
    if (m_current < 0 || m_current >= m_rows.size()) {
        return false;
    }
    ++m_current;
    return m_current < m_rows.size();
}

bool TListDataSource::Value(const QString &column, TValue &out) const
{
    const auto it = m_index.constFind(column.toLower());
    if (it == m_index.constEnd()) {
        return false;
    }
    if (m_current < 0 || m_current >= m_rows.size() || *it >= m_rows.at(m_current).size()) {
        // A known column without a current row, or beyond a short row's end, gives a default
        // TValue and still counts as found.
        out = TValue();
    } else {
        out = m_rows.at(m_current).at(*it);
    }
    return true;
}

} // namespace report
