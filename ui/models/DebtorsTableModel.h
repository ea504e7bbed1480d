#pragma once

#include "DataSet.h"

#include <QAbstractTableModel>

namespace quorvan {

// The debtors grid's view of the controller's data set: visible columns with their captions,
// read-only cells, and the row colours (bold for two or more delays, red for an active one).
class TDebtorsTableModel : public QAbstractTableModel, public IDataSetObserver {
    Q_OBJECT
public:
    explicit TDebtorsTableModel(QObject *parent = nullptr);
    ~TDebtorsTableModel() override;

    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Width in characters the controller asked for (0: the view decides).
    int DisplayWidth(int column) const;

    void DataSetReset() override;
    void DataSetScrolled() override;

signals:
    // The data set's cursor moved (to select the row in the view).
    void CurrentRowChanged(int row);

private:
    void rebuildColumns();

    TDataSet *m_dataSet = nullptr;
    std::vector<int> m_columns; // visible data set columns, in order
    int m_delayColumn = -1;
    int m_activeColumn = -1;
};

} // namespace quorvan
