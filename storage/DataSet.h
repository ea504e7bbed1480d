#pragma once

#include "FieldValue.h"

#include <QStringList>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace quorvan {

class TConnection;

struct TDataSetColumn {
    QString Name;
    FieldKind Kind = FieldKind::String;
    bool Currency = false; // money formatting in reports
};

// Someone showing the data set (a grid model) hears about new rows and cursor moves.
class IDataSetObserver {
public:
    virtual ~IDataSetObserver() = default;
    virtual void DataSetReset() = 0;
    virtual void DataSetScrolled() = 0;
};

// The rows of an open query held in memory, with a cursor that moves forward and back.
// Reopening reruns the query with its bound parameters and the current filter; the filter is
// a fixed condition text from code plus bound parameters, never text a user typed.
class TDataSet {
public:
    using Param = std::variant<qint64, QString>;

    // filterAnchor: index of the line before which a filter's WHERE line goes (−1: after the last).
    TDataSet(TConnection &connection, QStringList lines, int filterAnchor = -1);
    TDataSet(const TDataSet &) = delete;
    TDataSet &operator=(const TDataSet &) = delete;

    void BindInteger(const char *name, qint64 value);
    // Text compared with stored text: encoded to the code page when the query runs.
    void BindString(const char *name, const QString &value);
    // A value already in stored form (dates, money).
    void BindRawText(const char *name, const QString &value);

    void Open();
    void Close();
    void Reopen();
    bool Active() const { return m_active; }

    int FieldCount() const { return static_cast<int>(m_columns.size()); }
    int FieldIndex(const QString &name) const;
    const TDataSetColumn &Column(int index) const { return m_columns.at(static_cast<size_t>(index)); }
    // Settings by column name; they survive a reopen. Unknown names are ignored.
    void SetFieldKind(const QString &name, FieldKind kind);
    void SetCurrencyDisplay(const QString &name, bool currency);
    QString SQLText() const;

    // A column computed from the rows read rather than by the engine: the same arithmetic on a
    // file and on a server, in exact money. It is appended after the query's columns on every
    // (re)load; the function gets all rows read, in order, and gives one value per row.
    using Rows = std::vector<std::vector<TFieldValue>>;
    using ColumnDeriver = std::function<std::vector<TFieldValue>(const Rows &rows, const TDataSet &dataSet)>;
    void AddDerivedColumn(const QString &name, FieldKind kind, ColumnDeriver deriver);

    // The rows shown (those the row filter lets through).
    int RecordCount() const { return static_cast<int>(m_rowFilter ? m_shown.size() : m_rows.size()); }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecNo() const { return IsEmpty() ? -1 : m_cursor; }
    bool Eof() const { return m_eof; }
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves the cursor to a row (0-based); out of range does nothing.
    void MoveTo(int row);
    // Goes straight to the first row whose field equals the value; false leaves the cursor.
    bool Locate(const QString &field, const TFieldValue &value);

    // Value of the current row; no value when the data set is empty or the name unknown.
    TFieldValue FieldByName(const QString &name) const;
    TFieldValue Value(int row, int column) const;

    void SetFilter(const QString &condition, std::vector<std::pair<QByteArray, Param>> params = {});
    void ClearFilter();

    // A condition checked in memory on the rows already read: narrowing or widening the list runs
    // no query, only a pass over the rows in hand. It applies at once, as a reopen would (cursor on
    // the first row shown, observers told), and stays until cleared, also across reopening.
    using RowFilter = std::function<bool(const std::vector<TFieldValue> &row)>;
    void SetRowFilter(RowFilter filter);
    void ClearRowFilter();

    using Bookmark = std::optional<TFieldValue>;
    // The key (first column) of the current row.
    Bookmark GetBookmark() const;
    bool GotoBookmark(const Bookmark &bookmark);

    // Runs after every move of the cursor, and after opening with at least one row.
    std::function<void(TDataSet &)> AfterScroll;
    void AddObserver(IDataSetObserver *observer);
    void RemoveObserver(IDataSetObserver *observer);
    // While disabled, observers are not told; re-enabling tells them once.
    void DisableControls() { ++m_disabled; }
    void EnableControls();

private:
    void load();
    // The rows shown again after the rows or the row filter changed; the cursor goes to the first.
    void applyRowFilter();
    void shown();
    const std::vector<TFieldValue> &row(int index) const
    {
        return m_rows[static_cast<size_t>(m_rowFilter ? m_shown[static_cast<size_t>(index)] : index)];
    }
    void scrolled();
    void notifyReset();

    TConnection &m_connection;
    QStringList m_lines;
    int m_filterAnchor;
    std::vector<std::pair<QByteArray, Param>> m_params;
    QString m_filter;
    std::vector<std::pair<QByteArray, Param>> m_filterParams;

    std::vector<TDataSetColumn> m_columns;
    std::vector<TDataSetColumn> m_settings; // remembered by name across reopen
    std::vector<std::pair<TDataSetColumn, ColumnDeriver>> m_derived;
    std::vector<std::vector<TFieldValue>> m_rows; // all rows read
    RowFilter m_rowFilter;
    std::vector<int> m_shown; // with a row filter: the rows it lets through, in order
    int m_cursor = 0;
    bool m_eof = true;
    bool m_bof = true;
    bool m_active = false;
    int m_disabled = 0;
    bool m_pendingReset = false;
    std::vector<IDataSetObserver *> m_observers;
};

} // namespace quorvan
