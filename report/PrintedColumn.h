#pragma once

#include <QtGlobal>
#include <optional>
#include <vector>

namespace report {

// A column of money printed with a total under it must add up on paper. Each row rounded on its
// own does not: twelve rows of 9 263,4506 print as 9 263,45 each (111 161,40 together) under a
// total of 111 161,41. The printed values are the rows rounded to the printed decimals, except the
// last row with a value, which carries the difference to the rounded total. Values are
// ten-thousandths of a ruble; a row without value stays without one and is not counted.
class TPrintedColumn {
public:
    static std::vector<std::optional<qint64>> Addends(const std::vector<std::optional<qint64>> &values,
                                                      int decimals = 2);
    // Half away from zero, on the exact value.
    static qint64 Rounded(qint64 tenThousandths, int decimals = 2);
};

} // namespace report
