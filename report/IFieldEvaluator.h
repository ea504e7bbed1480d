#pragma once

#include "Value.h"

#include <QString>

namespace report {

// What a band needs from the running report to fill its texts: the value of a bracketed field.
class IFieldEvaluator {
public:
    virtual ~IFieldEvaluator() = default;
    // False when nobody could resolve it; the evaluator has then recorded the name.
    virtual bool Evaluate(const QString &source, TValue &value) = 0;
};

} // namespace report
