#include "DebtorsTableModel.h"

#include <QColor>
#include <QFont>

namespace quorvan {

TDebtorsTableModel::TDebtorsTableModel(QObject *parent) : QAbstractTableModel(parent) {}

TDebtorsTableModel::~TDebtorsTableModel()
{
    if (m_dataSet) {
        m_dataSet->RemoveObserver(this);
    }
}

void TDebtorsTableModel::SetDataSet(TDataSet *dataSet)
{
    beginResetModel();
    if (m_dataSet) {
        m_dataSet->RemoveObserver(this);
    }
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_dataSet->AddObserver(this);
    }
    rebuildColumns();
    endResetModel();
}

void TDebtorsTableModel::SetExtraColumn(const QString &caption, int width, std::function<QString(int key)> cell)
{
    beginResetModel();
    m_extraCaption = caption;
    m_extraWidth = width;
    m_extraCell = std::move(cell);
    m_extraCache.clear();
    endResetModel();
    // A reset forgets the view's current row: the data set's cursor says it again.
    if (m_dataSet && !m_dataSet->IsEmpty()) {
        emit CurrentRowChanged(m_dataSet->RecNo());
    }
}

void TDebtorsTableModel::rebuildColumns()
{
    m_extraCache.clear();
    m_columns.clear();
    m_captions.clear();
    m_widths.clear();
    m_delayColumn = m_activeColumn = -1;
    if (!m_dataSet) {
        return;
    }
    for (int i = 0; i < m_dataSet->FieldCount(); ++i) {
        if (const TListColumn *column = FindListColumn(DebtorsListColumns(), m_dataSet->Column(i).Name)) {
            m_columns.push_back(i);
            m_captions.push_back(column->Caption);
            m_widths.push_back(column->Width);
        }
    }
    m_delayColumn = m_dataSet->FieldIndex(QStringLiteral("DelayCount"));
    m_activeColumn = m_dataSet->FieldIndex(QStringLiteral("ActiveDelayCount"));
}

int TDebtorsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->RecordCount();
}

int TDebtorsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size()) + (m_extraCell && m_dataSet ? 1 : 0);
}

QVariant TDebtorsTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid()) {
        return {};
    }
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        if (index.column() >= static_cast<int>(m_columns.size())) {
            const int key = m_dataSet->Value(row, 0).AsInt();
            auto found = m_extraCache.constFind(key);
            if (found == m_extraCache.constEnd()) {
                found = m_extraCache.insert(key, m_extraCell(key));
            }
            return *found;
        }
        return m_dataSet->Value(row, m_columns.at(static_cast<size_t>(index.column()))).AsString();
    }
    case Qt::FontRole: {
        QFont font;
        font.setBold(m_delayColumn >= 0 && m_dataSet->Value(row, m_delayColumn).AsInteger() >= 2);
        return font;
    }
    case Qt::ForegroundRole: {
        const TFieldValue active = m_activeColumn >= 0 ? m_dataSet->Value(row, m_activeColumn) : TFieldValue();
        return !active.IsNull() && active.AsInteger() > 0 ? QColor(Qt::red) : QColor(Qt::black);
    }
    default:
        return {};
    }
}

QVariant TDebtorsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_dataSet || section < 0
        || section >= columnCount()) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section >= static_cast<int>(m_columns.size())) {
        return m_extraCaption;
    }
    return m_captions.at(static_cast<size_t>(section));
}

int TDebtorsTableModel::DisplayWidth(int column) const
{
    if (!m_dataSet || column < 0 || column >= columnCount()) {
        return 0;
    }
    if (column >= static_cast<int>(m_columns.size())) {
        return m_extraWidth;
    }
    return m_widths.at(static_cast<size_t>(column));
}

void TDebtorsTableModel::DataSetReset()
{
    beginResetModel();
    rebuildColumns();
    endResetModel();
    if (m_dataSet && !m_dataSet->IsEmpty()) {
        emit CurrentRowChanged(m_dataSet->RecNo());
    }
}

void TDebtorsTableModel::DataSetScrolled()
{
    if (m_dataSet) {
        emit CurrentRowChanged(m_dataSet->RecNo());
    }
}

} // namespace quorvan
