#pragma once

#include "DataSet.h"

#include <QString>
#include <QStringList>
#include <memory>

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

} // namespace quorvan
