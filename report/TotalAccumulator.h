#pragma once

#include "Value.h"

namespace report {

// The running state of one total: sum, count, average, minimum or maximum of the values added.
class TTotalAccumulator {
public:
    enum class Function { Sum, Count, Average, Min, Max };

    explicit TTotalAccumulator(Function f = Function::Sum) : m_function(f) {}
    static Function FunctionFromName(const QString &name);

    // A null value is not counted; count with no value expression passes counted = true.
    void Add(const TValue &value);
    void AddCount() { ++m_count; }
    void Reset() { *this = TTotalAccumulator(m_function); }
    TValue Value() const;

private:
    Function m_function;
    qint64 m_count = 0;
    TValue m_sum, m_min, m_max;
};

} // namespace report
