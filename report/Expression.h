#pragma once

#include "Value.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace report {

// The small expression language of bracketed fields: literals (12, 1.5, "text"), names, + - * /,
// comparisons (= <> < > <= >=), & for joining text, and the functions IIf, Format and Round.
// Compiled once, evaluated per row.
class TExpression {
public:
    using Resolver = std::function<bool(const QString &name, TValue &value)>;

    // Throws EReportError with a Russian message on a syntax error.
    static std::shared_ptr<const TExpression> Compile(const QString &source);

    // Names are looked up through resolve; the first name it cannot give is returned in
    // unresolved and the result is null.
    TValue Evaluate(const Resolver &resolve, QString &unresolved) const;

    // Every name the expression reads, for deciding what a template needs ahead of its data.
    QStringList Names() const;

    struct Node;

private:
    std::shared_ptr<Node> m_root;
};

} // namespace report
