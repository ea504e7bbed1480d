/*
 * Rounds money in integers, so no binary fraction creeps in. Addends rounds each row, then puts
 * the gap to the rounded exact total on the last valued row.
 */
#include "PrintedColumn.h"

namespace report {

qint64 TPrintedColumn::Rounded(qint64 value, int decimals)
{
    if (decimals >= 4) {
        return value;
    }
    qint64 step = 1;
    for (int i = decimals < 0 ? 0 : decimals; i < 4; ++i) {
        step *= 10;
    }
    // Two decimals give step 100: 92634506 becomes 92634500. Negatives are rounded by magnitude,
    // since integer division truncates toward zero.
    const qint64 half = step / 2;
    return (value >= 0 ? (value + half) / step : -((-value + half) / step)) * step;
}

std::vector<std::optional<qint64>> TPrintedColumn::Addends(const std::vector<std::optional<qint64>> &values,
                                                           int decimals)
{
    std::vector<std::optional<qint64>> printed(values.size());
    qint64 exactTotal = 0;
    qint64 printedSoFar = 0;
    std::optional<size_t> last;
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
            continue;
        }
        exactTotal += *values[i];
        printed[i] = Rounded(*values[i], decimals);
        printedSoFar += *printed[i];
        last = i;
    }
    if (last) {
        *printed[*last] += Rounded(exactTotal, decimals) - printedSoFar;
    }
    return printed;
}

} // namespace report
