#include "DataSetTableModel.h"

#include "DataSet.h"

#include <QLocale>

namespace quorvan {

TDataSetTableModel::TDataSetTableModel(TDataSet *dataSet, const std::vector<TListColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    for (int i = 0; m_dataSet && i < m_dataSet->FieldCount(); ++i) {
        if (const TListColumn *column = FindListColumn(columns, m_dataSet->Column(i).Name)) {
            m_columns.push_back(i);
            m_captions.push_back(column->Caption);
        }
    }
}

int TDataSetTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->RecordCount();
}

int TDataSetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant TDataSetTableModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid()) {
        return {};
    }
    const int column = m_columns.at(static_cast<size_t>(index.column()));
    const TDataSetColumn &info = m_dataSet->Column(column);
    const bool number = info.Kind == FieldKind::Money || info.Kind == FieldKind::Integer || info.Currency;
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::Alignment((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const TFieldValue value = m_dataSet->Value(index.row(), column);
    if (value.IsNull()) {
        return QString();
    }
    const QLocale locale;
    if (info.Kind == FieldKind::Money || info.Currency) {
        return value.AsCurrency().toCurrencyString(locale);
    }
    if (info.Kind == FieldKind::DateTime) {
        return locale.toString(DateTimeToQDateTime(value.AsDateTime()), QLocale::ShortFormat);
    }
    return value.AsString();
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || !m_dataSet) {
        return {};
    }
    return m_captions.at(static_cast<size_t>(section));
}

} // namespace quorvan
