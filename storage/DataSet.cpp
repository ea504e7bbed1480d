#include "DataSet.h"

#include "Query.h"

#include <algorithm>

namespace quorvan {

TDataSet::TDataSet(TConnection &connection, QStringList lines, int filterAnchor)
    : m_connection(connection), m_lines(std::move(lines)), m_filterAnchor(filterAnchor)
{
}

void TDataSet::BindInteger(const char *name, qint64 value)
{
    m_params.emplace_back(QByteArray(name), Param(value));
}

void TDataSet::BindString(const char *name, const QString &value)
{
    m_params.emplace_back(QByteArray(name), Param(value));
}

void TDataSet::BindRawText(const char *name, const QString &value)
{
    // Stored-form texts are plain ASCII, so binding them as text changes nothing.
    BindString(name, value);
}

QString TDataSet::SQLText() const
{
    QStringList lines = m_lines;
    if (!m_filter.isEmpty()) {
        const QString where = QStringLiteral("WHERE (%1)").arg(m_filter);
        if (m_filterAnchor < 0 || m_filterAnchor > lines.size()) {
            lines.append(where);
        } else {
            lines.insert(m_filterAnchor, where);
        }
    }
    return TQuery::JoinLines(lines);
}

namespace {
TFieldValue convert(const TFieldValue &v, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Money:
        return TFieldValue(v.AsCurrency());
    case FieldKind::DateTime:
        return TFieldValue(v.AsDateTime());
    case FieldKind::Integer:
        return TFieldValue(v.AsInteger());
    case FieldKind::Boolean:
        return TFieldValue(v.AsBoolean());
    case FieldKind::String:
        return TFieldValue(v.AsString());
    }
    return v;
}
} // namespace

void TDataSet::load()
{
    TQuery query(m_connection, QStringList{SQLText()});
    auto bind = [&query](const std::pair<QByteArray, Param> &p) {
        if (const auto *i = std::get_if<qint64>(&p.second)) {
            query.BindInteger(p.first.constData(), *i);
        } else {
            query.BindString(p.first.constData(), std::get<QString>(p.second));
        }
    };
    for (const auto &p : m_params) {
        bind(p);
    }
    for (const auto &p : m_filterParams) {
        bind(p);
    }

    std::vector<std::vector<TFieldValue>> rows;
    std::vector<TDataSetColumn> columns;
    const int count = query.ColumnCount();
    columns.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TDataSetColumn column;
        column.Name = query.ColumnName(i);
        column.Kind = query.ColumnKind(i);
        columns.push_back(column);
    }
    for (auto &column : columns) {
        const auto found = std::find_if(m_settings.begin(), m_settings.end(),
                                        [&column](const TDataSetColumn &s) { return s.Name == column.Name; });
        if (found != m_settings.end()) {
            column = *found;
        }
    }
    // Only a kind set by name (expressions have none) converts what the engine gave; every other
    // value already has its column's kind, and this loop runs for every cell of the list.
    std::vector<bool> overridden(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        overridden[static_cast<size_t>(i)] = columns[static_cast<size_t>(i)].Kind != query.ColumnKind(i);
    }
    while (query.Next()) {
        std::vector<TFieldValue> row;
        // Room for the derived columns too: appending them then moves no row.
        row.reserve(static_cast<size_t>(count) + m_derived.size());
        for (int i = 0; i < count; ++i) {
            TFieldValue v = query.Value(i);
            if (overridden[static_cast<size_t>(i)] && !v.IsNull()) {
                v = convert(v, columns[static_cast<size_t>(i)].Kind);
            }
            row.push_back(std::move(v));
        }
        rows.push_back(std::move(row));
    }
    m_columns = std::move(columns);
    m_rows = std::move(rows);
    for (const auto &[column, deriver] : m_derived) {
        // Each function sees the columns before its own, derived ones included.
        std::vector<TFieldValue> values = deriver(m_rows, *this);
        values.resize(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_rows[i].push_back(std::move(values[i]));
        }
        const auto found = std::find_if(m_settings.begin(), m_settings.end(),
                                        [&column](const TDataSetColumn &s) { return s.Name == column.Name; });
        m_columns.push_back(found != m_settings.end() ? *found : column);
    }
    applyRowFilter();
}

void TDataSet::AddDerivedColumn(const QString &name, FieldKind kind, ColumnDeriver deriver)
{
    TDataSetColumn column;
    column.Name = name;
    column.Kind = kind;
    m_derived.emplace_back(column, std::move(deriver));
}

void TDataSet::applyRowFilter()
{
    m_shown.clear();
    if (!m_rowFilter) {
        return;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rowFilter(m_rows[i])) {
            m_shown.push_back(static_cast<int>(i));
        }
    }
}

void TDataSet::shown()
{
    m_cursor = 0;
    m_bof = true;
    m_eof = IsEmpty();
    notifyReset();
    if (!IsEmpty()) {
        scrolled();
    }
}

void TDataSet::Open()
{
    if (m_active) {
        return;
    }
    load();
    m_active = true;
    shown();
}

void TDataSet::SetRowFilter(RowFilter filter)
{
    m_rowFilter = std::move(filter);
    applyRowFilter();
    if (m_active) {
        shown();
    }
}

void TDataSet::ClearRowFilter()
{
    SetRowFilter(nullptr);
}

void TDataSet::Close()
{
    m_active = false;
    m_rows.clear();
    m_shown.clear();
    m_cursor = 0;
    m_eof = m_bof = true;
    notifyReset();
}

void TDataSet::Reopen()
{
    Close();
    Open();
}

int TDataSet::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].Name.compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

namespace {
template <typename F>
void changeSetting(std::vector<TDataSetColumn> &settings, std::vector<TDataSetColumn> &columns, const QString &name,
                   F change)
{
    for (auto &column : columns) {
        if (column.Name.compare(name, Qt::CaseInsensitive) == 0) {
            change(column);
        }
    }
    auto found = std::find_if(settings.begin(), settings.end(), [&name](const TDataSetColumn &s) {
        return s.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (found == settings.end()) {
        TDataSetColumn fresh;
        fresh.Name = name;
        for (const auto &column : columns) {
            if (column.Name.compare(name, Qt::CaseInsensitive) == 0) {
                fresh = column;
            }
        }
        settings.push_back(fresh);
        found = settings.end() - 1;
    }
    change(*found);
}
} // namespace

void TDataSet::SetFieldKind(const QString &name, FieldKind kind)
{
    changeSetting(m_settings, m_columns, name, [kind](TDataSetColumn &c) { c.Kind = kind; });
}

void TDataSet::SetCurrencyDisplay(const QString &name, bool currency)
{
    changeSetting(m_settings, m_columns, name, [currency](TDataSetColumn &c) { c.Currency = currency; });
}

void TDataSet::First()
{
    MoveTo(0);
    m_bof = true;
}

void TDataSet::Last()
{
    MoveTo(RecordCount() - 1);
    m_eof = true;
}

void TDataSet::Next()
{
    if (m_cursor + 1 < RecordCount()) {
        MoveTo(m_cursor + 1);
    } else {
        m_eof = true;
    }
}

void TDataSet::Prior()
{
    if (m_cursor > 0) {
        MoveTo(m_cursor - 1);
    } else {
        m_bof = true;
    }
}

void TDataSet::MoveTo(int row)
{
    if (row < 0 || row >= RecordCount()) {
        return;
    }
    m_cursor = row;
    m_eof = false;
    m_bof = false;
    scrolled();
}

bool TDataSet::Locate(const QString &field, const TFieldValue &value)
{
    const int column = FieldIndex(field);
    if (column < 0) {
        return false;
    }
    for (int i = 0; i < RecordCount(); ++i) {
        if (row(i)[static_cast<size_t>(column)] == value) {
            MoveTo(i);
            return true;
        }
    }
    return false;
}

TFieldValue TDataSet::FieldByName(const QString &name) const
{
    const int column = FieldIndex(name);
    if (column < 0 || IsEmpty()) {
        return TFieldValue();
    }
    return row(m_cursor)[static_cast<size_t>(column)];
}

TFieldValue TDataSet::Value(int index, int column) const
{
    if (index < 0 || index >= RecordCount() || column < 0 || column >= FieldCount()) {
        return TFieldValue();
    }
    return row(index)[static_cast<size_t>(column)];
}

void TDataSet::SetFilter(const QString &condition, std::vector<std::pair<QByteArray, Param>> params)
{
    m_filter = condition;
    m_filterParams = std::move(params);
}

void TDataSet::ClearFilter()
{
    m_filter.clear();
    m_filterParams.clear();
}

TDataSet::Bookmark TDataSet::GetBookmark() const
{
    if (!m_active || IsEmpty() || m_columns.empty()) {
        return std::nullopt;
    }
    return row(m_cursor)[0];
}

bool TDataSet::GotoBookmark(const Bookmark &bookmark)
{
    if (!bookmark || m_columns.empty()) {
        return false;
    }
    return Locate(m_columns[0].Name, *bookmark);
}

void TDataSet::AddObserver(IDataSetObserver *observer)
{
    m_observers.push_back(observer);
}

void TDataSet::RemoveObserver(IDataSetObserver *observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void TDataSet::EnableControls()
{
    if (m_disabled > 0 && --m_disabled == 0 && m_pendingReset) {
        m_pendingReset = false;
        for (auto *o : m_observers) {
            o->DataSetReset();
        }
    }
}

void TDataSet::notifyReset()
{
    if (m_disabled > 0) {
        m_pendingReset = true;
        return;
    }
    for (auto *o : m_observers) {
        o->DataSetReset();
    }
}

void TDataSet::scrolled()
{
    if (m_disabled == 0) {
        for (auto *o : m_observers) {
            o->DataSetScrolled();
        }
    } else {
        m_pendingReset = true;
    }
    if (AfterScroll) {
        AfterScroll(*this);
    }
}

} // namespace quorvan
