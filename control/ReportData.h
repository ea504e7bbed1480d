#pragma once

#include "DataSet.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace quorvan {

// What a template is laid out over: its rows (none for a report of variables only) and the
// "name=value" variables.
struct TReportData {
    QString Name;
    // The rows the report owns; Rows points at them, or at rows lent by the caller.
    std::unique_ptr<TDataSet> OwnedRows;
    TDataSet *Rows = nullptr;
    QStringList Variables;
    // The rows carry a column of the same name as a variable, and the variable must win.
    bool PreferVariables = false;
};

// A column of `rows` whose value on row i is `value` of item i of `items`, a list built beside
// the rows one for one (a row past its end gets none).
template <class Container, class Value>
void AddListColumn(TDataSet &rows, const char *name, FieldKind kind, const Container &items, Value value)
{
    rows.AddDerivedColumn(
        QString::fromLatin1(name), kind, [items, value](const TDataSet::Rows &read, const TDataSet &) {
            using Index = typename Container::size_type;
            std::vector<TFieldValue> values;
            values.reserve(read.size());
            for (size_t i = 0; i < read.size(); ++i) {
                values.push_back(i < size_t(items.size()) ? TFieldValue(value(items[Index(i)])) : TFieldValue());
            }
            return values;
        });
}

} // namespace quorvan
