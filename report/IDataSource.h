#pragma once

#include "Value.h"

#include <QString>

namespace report {

// The report's main data: rows of named, typed values read forward. A master data band prints once
// per row. The engine calls First() again when it needs a second pass.
class IDataSource {
public:
    virtual ~IDataSource() = default;
    virtual int RowCount() const = 0;
    // Moves to the first row; false when there is none.
    virtual bool First() = 0;
    // Moves to the next row; false when the rows are exhausted.
    virtual bool Next() = 0;
    // The current row's value of that column (names compared without regard to case);
    // false when there is no such column.
    virtual bool Value(const QString &column, TValue &out) const = 0;
};

} // namespace report
