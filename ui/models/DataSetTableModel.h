#pragma once

#include "ListColumns.h"

#include <QAbstractTableModel>
#include <vector>

namespace quorvan {

class TDataSet;

// A read-only grid over the columns a list shows of a data set, with their captions; money and
// dates in the user's locale.
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDataSetTableModel(TDataSet *dataSet, const std::vector<TListColumn> &columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TDataSet *m_dataSet;
    std::vector<int> m_columns;
    std::vector<QString> m_captions;
};

} // namespace quorvan
