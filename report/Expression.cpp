#include "Expression.h"

#include "DisplayFormat.h"
#include "EReportError.h"

#include <cmath>

namespace report {

// A run of one precedence level (a + b - c, a * b / c, a & b & c) is one node with its operands side
// by side, folded from the left in a loop: a template's flat chain of thousands of terms then needs
// no deeper stack than a single term. Only brackets and unary minus nest, and those are bounded.
struct TExpression::Node {
    enum class Op { Literal, Name, Neg, Chain, Add, Sub, Mul, Div, Concat, Eq, Ne, Lt, Gt, Le, Ge, IIf, Format, Round };
    Op op = Op::Literal;
    TValue literal;
    QString name;
    std::vector<std::shared_ptr<Node>> args;
    std::vector<Op> steps; // Chain: steps[i] joins the value so far with args[i + 1]
};

namespace {

using Node = TExpression::Node;
using Op = Node::Op;

struct Unresolved {
    QString name;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('#');
}

class Parser {
public:
    explicit Parser(const QString &s) : m_s(s) {}

    std::shared_ptr<Node> parseAll()
    {
        auto n = comparison();
        skip();
        if (m_pos < m_s.size())
            fail(QStringLiteral("лишний символ «%1»").arg(m_s.at(m_pos)));
        return n;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw EReportError(QStringLiteral("Ошибка в выражении «%1»: %2.").arg(m_s, what));
    }
    void skip()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace())
            ++m_pos;
    }
    bool eat(const char *tok)
    {
        skip();
        const QString t = QString::fromLatin1(tok);
        if (m_s.mid(m_pos, t.size()) == t) {
            m_pos += t.size();
            return true;
        }
        return false;
    }
    static std::shared_ptr<Node> make(Op op, std::vector<std::shared_ptr<Node>> args)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = std::move(args);
        return n;
    }

    std::shared_ptr<Node> comparison()
    {
        // Parentheses and minus signs recurse; a bound keeps a malicious template from exhausting the stack.
        if (++m_depth > 64)
            fail(QStringLiteral("слишком глубокая вложенность"));
        auto left = concat();
        static const std::pair<const char *, Op> ops[] = {{"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne},
                                                          {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto &o : ops)
            if (eat(o.first)) {
                auto n = make(o.second, {left, concat()});
                --m_depth;
                return n;
            }
        --m_depth;
        return left;
    }
    // Collects first (op next)* into one Chain node; a single operand stays as it is.
    template <typename Next>
    std::shared_ptr<Node> chain(Next next, std::initializer_list<std::pair<const char *, Op>> ops)
    {
        auto first = (this->*next)();
        std::shared_ptr<Node> node;
        for (;;) {
            const Op *found = nullptr;
            for (const auto &o : ops)
                if (eat(o.first)) {
                    found = &o.second;
                    break;
                }
            if (!found)
                return node ? node : first;
            if (!node)
                node = make(Op::Chain, {first});
            node->steps.push_back(*found);
            node->args.push_back((this->*next)());
        }
    }
    std::shared_ptr<Node> concat() { return chain(&Parser::additive, {{"&", Op::Concat}}); }
    std::shared_ptr<Node> additive() { return chain(&Parser::term, {{"+", Op::Add}, {"-", Op::Sub}}); }
    std::shared_ptr<Node> term() { return chain(&Parser::unary, {{"*", Op::Mul}, {"/", Op::Div}}); }
    std::shared_ptr<Node> unary()
    {
        if (eat("-")) {
            if (++m_depth > 64)
                fail(QStringLiteral("слишком глубокая вложенность"));
            auto n = make(Op::Neg, {unary()});
            --m_depth;
            return n;
        }
        return primary();
    }
    std::shared_ptr<Node> primary()
    {
        skip();
        if (m_pos >= m_s.size())
            fail(QStringLiteral("выражение обрывается"));
        const QChar c = m_s.at(m_pos);
        if (eat("(")) {
            auto n = comparison();
            if (!eat(")"))
                fail(QStringLiteral("не закрыта скобка"));
            return n;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = m_s.indexOf(c, m_pos + 1);
            if (end < 0)
                fail(QStringLiteral("не закрыта кавычка"));
            auto n = std::make_shared<Node>();
            n->literal = TValue::text(m_s.mid(m_pos + 1, end - m_pos - 1));
            m_pos = end + 1;
            return n;
        }
        if (c.isDigit()) {
            int end = m_pos;
            bool dot = false;
            while (end < m_s.size() && (m_s.at(end).isDigit() || (!dot && m_s.at(end) == QLatin1Char('.')))) {
                dot = dot || m_s.at(end) == QLatin1Char('.');
                ++end;
            }
            const QString num = m_s.mid(m_pos, end - m_pos);
            m_pos = end;
            auto n = std::make_shared<Node>();
            n->literal = dot ? TValue::real(num.toDouble()) : TValue::integer(num.toLongLong());
            return n;
        }
        if (c == QLatin1Char('[')) {
            const int end = m_s.indexOf(QLatin1Char(']'), m_pos + 1);
            if (end < 0)
                fail(QStringLiteral("не закрыта скобка «[»"));
            auto n = std::make_shared<Node>();
            n->op = Op::Name;
            n->name = m_s.mid(m_pos + 1, end - m_pos - 1).trimmed();
            m_pos = end + 1;
            return n;
        }
        if (isNameChar(c)) {
            int end = m_pos;
            while (end < m_s.size() && isNameChar(m_s.at(end)))
                ++end;
            const QString name = m_s.mid(m_pos, end - m_pos);
            m_pos = end;
            if (eat("("))
                return call(name);
            auto n = std::make_shared<Node>();
            n->op = Op::Name;
            n->name = name;
            return n;
        }
        fail(QStringLiteral("неожиданный символ «%1»").arg(c));
    }
    std::shared_ptr<Node> call(const QString &name)
    {
        std::vector<std::shared_ptr<Node>> args;
        if (!eat(")")) {
            do
                args.push_back(comparison());
            while (eat(","));
            if (!eat(")"))
                fail(QStringLiteral("не закрыта скобка после аргументов %1").arg(name));
        }
        const QString lower = name.toLower();
        Op op;
        size_t want;
        if (lower == QLatin1String("iif")) {
            op = Op::IIf;
            want = 3;
        } else if (lower == QLatin1String("format")) {
            op = Op::Format;
            want = 2;
        } else if (lower == QLatin1String("round")) {
            op = Op::Round;
            want = 2;
        } else {
            fail(QStringLiteral("неизвестная функция %1 (есть IIf, Format, Round)").arg(name));
        }
        if (args.size() != want)
            fail(QStringLiteral("функции %1 нужно аргументов: %2").arg(name, QString::number(want)));
        if (op == Op::Format && args[1]->op == Op::Literal)
            TDisplayFormat::parse(args[1]->literal.toText()); // a bad format is a template fault, not a data one
        return make(op, std::move(args));
    }

    const QString &m_s;
    int m_pos = 0;
    int m_depth = 0;
};

bool isMoneyish(const TValue &v)
{
    return v.kind() == TValue::Kind::Money || v.kind() == TValue::Kind::Integer || v.isNull();
}

TValue arith(Op op, const TValue &a, const TValue &b)
{
    using K = TValue::Kind;
    if (op == Op::Add && (a.kind() == K::Text || b.kind() == K::Text))
        return TValue::text(a.toText() + b.toText());
    if ((op == Op::Add || op == Op::Sub) && a.kind() == K::DateTime && (b.kind() == K::Integer || b.kind() == K::Real))
        return TValue::dateTime(a.asDateTime().addSecs(
            static_cast<qint64>(std::llround(b.asDouble() * 86400.0 * (op == Op::Sub ? -1 : 1)))));
    const bool ints = (a.kind() == K::Integer || a.isNull()) && (b.kind() == K::Integer || b.isNull());
    const bool money = (a.kind() == K::Money || b.kind() == K::Money) && isMoneyish(a) && isMoneyish(b);
    switch (op) {
    case Op::Add:
        if (ints)
            return TValue::integer(a.asInteger() + b.asInteger());
        if (money)
            return TValue::money(a.asMoneyRaw() + b.asMoneyRaw());
        return TValue::real(a.asDouble() + b.asDouble());
    case Op::Sub:
        if (ints)
            return TValue::integer(a.asInteger() - b.asInteger());
        if (money)
            return TValue::money(a.asMoneyRaw() - b.asMoneyRaw());
        return TValue::real(a.asDouble() - b.asDouble());
    case Op::Mul:
        if (ints)
            return TValue::integer(a.asInteger() * b.asInteger());
        if (money && (a.kind() != K::Money || b.kind() != K::Money))
            return TValue::money(a.kind() == K::Money ? a.asMoneyRaw() * b.asInteger()
                                                      : b.asMoneyRaw() * a.asInteger());
        return TValue::real(a.asDouble() * b.asDouble());
    case Op::Div:
        if (b.asDouble() == 0.0)
            return TValue(); // a blank is more useful on paper than an infinity
        return TValue::real(a.asDouble() / b.asDouble());
    default:
        return TValue();
    }
}

int compare(const TValue &a, const TValue &b)
{
    if (a.isNumeric() && b.isNumeric()) {
        const double x = a.asDouble(), y = b.asDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.kind() == TValue::Kind::DateTime && b.kind() == TValue::Kind::DateTime) {
        const QDateTime x = a.asDateTime(), y = b.asDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toText(), b.toText());
}

TValue eval(const Node &n, const TExpression::Resolver &resolve)
{
    switch (n.op) {
    case Op::Literal:
        return n.literal;
    case Op::Name: {
        TValue v;
        if (!resolve(n.name, v))
            throw Unresolved{n.name};
        return v;
    }
    case Op::Neg: {
        const TValue v = eval(*n.args[0], resolve);
        return arith(Op::Sub, TValue::integer(0), v);
    }
    case Op::Chain: {
        TValue acc = eval(*n.args[0], resolve);
        for (size_t i = 0; i < n.steps.size(); ++i) {
            const TValue next = eval(*n.args[i + 1], resolve);
            acc = n.steps[i] == Op::Concat ? TValue::text(acc.toText() + next.toText()) : arith(n.steps[i], acc, next);
        }
        return acc;
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div:
    case Op::Concat:
        return TValue(); // only ever steps of a chain
    case Op::Eq:
        return TValue::flag(compare(eval(*n.args[0], resolve), eval(*n.args[1], resolve)) == 0);
    case Op::Ne:
        return TValue::flag(compare(eval(*n.args[0], resolve), eval(*n.args[1], resolve)) != 0);
    case Op::Lt:
        return TValue::flag(compare(eval(*n.args[0], resolve), eval(*n.args[1], resolve)) < 0);
    case Op::Gt:
        return TValue::flag(compare(eval(*n.args[0], resolve), eval(*n.args[1], resolve)) > 0);
    case Op::Le:
        return TValue::flag(compare(eval(*n.args[0], resolve), eval(*n.args[1], resolve)) <= 0);
    case Op::Ge:
        return TValue::flag(compare(eval(*n.args[0], resolve), eval(*n.args[1], resolve)) >= 0);
    case Op::IIf:
        return eval(*n.args[eval(*n.args[0], resolve).asBool() ? 1 : 2], resolve);
    case Op::Format: {
        const TValue v = eval(*n.args[0], resolve);
        const QString formatText = eval(*n.args[1], resolve).toText();
        if (!TDisplayFormat::isValid(formatText))
            return TValue::text(v.toText());
        return TValue::text(TDisplayFormat::parse(formatText).format(v));
    }
    case Op::Round: {
        const TValue v = eval(*n.args[0], resolve);
        const int digits =
            static_cast<int>(std::max<qint64>(0, std::min<qint64>(10, eval(*n.args[1], resolve).asInteger())));
        if (v.kind() == TValue::Kind::Money && digits <= 4) {
            qint64 step = 1;
            for (int i = digits; i < 4; ++i)
                step *= 10;
            const qint64 raw = v.asMoneyRaw();
            const qint64 half = step / 2;
            const qint64 rounded = (raw >= 0 ? (raw + half) / step : -((-raw + half) / step)) * step;
            return TValue::money(rounded);
        }
        if (v.kind() == TValue::Kind::Integer)
            return v;
        const double p = std::pow(10.0, digits);
        return TValue::real(std::round(v.asDouble() * p) / p);
    }
    }
    return TValue();
}

void collect(const Node &n, QStringList &out)
{
    if (n.op == Op::Name && !out.contains(n.name))
        out << n.name;
    for (const auto &a : n.args)
        collect(*a, out);
}

} // namespace

std::shared_ptr<const TExpression> TExpression::compile(const QString &source)
{
    auto e = std::make_shared<TExpression>();
    if (source.trimmed().isEmpty())
        throw EReportError(QStringLiteral("Пустое выражение."));
    Parser p(source);
    e->m_root = p.parseAll();
    return e;
}

TValue TExpression::evaluate(const Resolver &resolve, QString &unresolved) const
{
    unresolved.clear();
    try {
        return eval(*m_root, resolve);
    } catch (const Unresolved &u) {
        unresolved = u.name;
        return TValue();
    }
}

QStringList TExpression::names() const
{
    QStringList out;
    collect(*m_root, out);
    return out;
}

} // namespace report
