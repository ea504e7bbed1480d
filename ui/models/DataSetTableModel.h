#pragma once

#include <QAbstractTableModel>
#include <vector>

namespace quorvan {

class TDataSet;

// A read-only grid over a data set's visible columns, money and dates in the user's locale.
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetTableModel(TDataSet *dataSet, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    TDataSet *m_dataSet;
    std::vector<int> m_columns;
};

} // namespace quorvan
