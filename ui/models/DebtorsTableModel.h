#pragma once

#include "DataSet.h"
#include "ListColumns.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>

namespace quorvan {

// The debtors grid's view of the controller's data set: the list's columns with their captions,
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
    // Width in characters the list asks for (0: the view decides).
    int DisplayWidth(int column) const;
    // A column after the data set's whose cells come from a function of the row's key (the first
    // column), asked only for the rows shown and kept until the data set is read again: a figure
    // of other tables costs the list nothing at its start. An empty function removes the column.
    void SetExtraColumn(const QString &caption, int width, std::function<QString(int key)> cell);

    void DataSetReset() override;
    void DataSetScrolled() override;

signals:
    // The data set's cursor moved (to select the row in the view).
    void CurrentRowChanged(int row);

private:
    void rebuildColumns();

    TDataSet *m_dataSet = nullptr;
    std::vector<int> m_columns; // the list's columns in the data set, in order
    std::vector<QString> m_captions;
    std::vector<int> m_widths;
    int m_delayColumn = -1;
    int m_activeColumn = -1;
    QString m_extraCaption;
    int m_extraWidth = 0;
    std::function<QString(int key)> m_extraCell;
    mutable QHash<int, QString> m_extraCache;
};

} // namespace quorvan
