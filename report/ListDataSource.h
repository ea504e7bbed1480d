#pragma once

#include "IDataSource.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace report {

// Rows held in memory: for tests, benchmarks and the designer's preview of a template.
class TListDataSource : public IDataSource {
public:
    explicit TListDataSource(const QStringList &columns);

    void AddRow(const QList<TValue> &row);

    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    bool First() override;
    bool Next() override;
    bool Value(const QString &column, TValue &out) const override;

private:
    QStringList m_columns;
    QHash<QString, int> m_index; // lower-case column name -> position
    QList<QList<TValue>> m_rows;
    int m_current = -1;
};

} // namespace report
