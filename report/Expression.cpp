/*
 * Compiles the source of a field into a tree of nodes and evaluates that tree with values from a
 * resolver. The parser descends from comparison through joining, adding and multiplying to unary
 * minus and single operands, and that order is the precedence. Evaluation walks the tree
 * recursively and asks for a name only when it reaches one. A name the resolver cannot give ends
 * the whole walk through an internal exception, which Evaluate() turns into a null result plus the
 * name. Evaluation leaves the tree unchanged, so one compiled expression serves many rows.
 */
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
    // Quoted texts and numbers rely on this default: the parser fills in their literal and leaves
    // op alone.
    Op op = Op::Literal;
    TValue literal;
    QString name;
    // Eval() indexes these without checking, so the parser has to supply the right count: one for
    // Neg, two for comparisons, Format and Round, three for IIf, and one more than steps for
    // Chain.
    std::vector<std::shared_ptr<Node>> args;
    std::vector<Op> steps; // Chain: steps[i] joins the value so far with args[i + 1]
};

namespace {

using Node = TExpression::Node;
using Op = Node::Op;

// Thrown by Eval() to leave a walk of any depth at once. It is unrelated to EReportError, so
// Evaluate() must catch it by its own type.
struct Unresolved {
    QString name;
};

// Digits are allowed here, but Primary() tries a number first, so an unbracketed name cannot begin
// with one. Names with spaces or other signs need square brackets.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') || c == QLatin1Char('#');
}

// Recursive descent with one position, m_pos, which each parsing method leaves just past what it
// consumed. The source is held by reference and must outlive the parser. Failures throw, so
// neither the position nor the depth is restored on error.
class Parser {
public:
    explicit Parser(const QString &s) : m_s(s) {}

    std::shared_ptr<Node> ParseAll()
    {
        auto n = Comparison();
        Skip();
        // Comparison() stops at the first thing it cannot use. Comparisons do not chain, so in "a
        // = b = c" the second "=" is left over and reported here.
        if (m_pos < m_s.size()) {
            Fail(QStringLiteral("лишний символ «%1»").arg(m_s.at(m_pos)));
        }
        return n;
    }

private:
    [[noreturn]] void Fail(const QString &what) const
    {
        throw EReportError(QStringLiteral("Ошибка в выражении «%1»: %2.").arg(m_s, what));
    }
    void Skip()
    {
        while (m_pos < m_s.size() && m_s.at(m_pos).isSpace()) {
            ++m_pos;
        }
    }
    // Leading spaces are consumed even when the token does not match. The match is a plain prefix
    // test, so where one token begins another the caller must try the longer one first.
    bool Eat(const char *tok)
    {
        Skip();
        const QString t = QString::fromLatin1(tok);
        if (m_s.mid(m_pos, t.size()) == t) {
            m_pos += t.size();
            return true;
        }
        return false;
    }
    static std::shared_ptr<Node> Make(Op op, std::vector<std::shared_ptr<Node>> args)
    {
        auto n = std::make_shared<Node>();
        n->op = op;
        n->args = std::move(args);
        return n;
    }

    std::shared_ptr<Node> Comparison()
    {
        // Parentheses and minus signs recurse; a bound keeps a malicious template from exhausting the stack.
        if (++m_depth > 64) {
            Fail(QStringLiteral("слишком глубокая вложенность"));
        }
        auto left = Concat();
        // The two-character signs have to come first. If "<" were tried before "<=", "a <= b"
        // would leave "=" where an operand is expected and fail.
        static const std::pair<const char *, Op> ops[] = {{"<=", Op::Le}, {">=", Op::Ge}, {"<>", Op::Ne},
                                                          {"=", Op::Eq},  {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto &o : ops) {
            if (Eat(o.first)) {
                auto n = Make(o.second, {left, Concat()});
                // Both ways out give the level back, or comparisons standing side by side would
                // add up as if nested. Unary() shares this counter, and the outermost comparison
                // itself takes one of the 64 levels.
                --m_depth;
                return n;
            }
        }
        --m_depth;
        return left;
    }
    // Collects first (op next)* into one Chain node; a single operand stays as it is.
    template <typename Next>
    std::shared_ptr<Node> Chain(Next next, std::initializer_list<std::pair<const char *, Op>> ops)
    {
        auto first = (this->*next)();
        std::shared_ptr<Node> node;
        for (;;) {
            const Op *found = nullptr;
            for (const auto &o : ops) {
                if (Eat(o.first)) {
                    found = &o.second;
                    break;
                }
            }
            if (!found) {
                return node ? node : first;
            }
            if (!node) {
                node = Make(Op::Chain, {first});
            }
            // Step and operand are added as a pair, which keeps args one longer than steps. "a - b
            // + c" becomes args a, b, c with steps Sub, Add.
            node->steps.push_back(*found);
            node->args.push_back((this->*next)());
        }
    }
    std::shared_ptr<Node> Concat() { return Chain(&Parser::Additive, {{"&", Op::Concat}}); }
    std::shared_ptr<Node> Additive() { return Chain(&Parser::Term, {{"+", Op::Add}, {"-", Op::Sub}}); }
    std::shared_ptr<Node> Term() { return Chain(&Parser::Unary, {{"*", Op::Mul}, {"/", Op::Div}}); }
    // Minus binds tighter than the other operators, so "-a * b" negates a first, and "a * -b"
    // needs no brackets. Each further minus recurses, hence the depth check.
    std::shared_ptr<Node> Unary()
    {
        if (Eat("-")) {
            if (++m_depth > 64) {
                Fail(QStringLiteral("слишком глубокая вложенность"));
            }
            auto n = Make(Op::Neg, {Unary()});
            --m_depth;
            return n;
        }
        return Primary();
    }
    std::shared_ptr<Node> Primary()
    {
        Skip();
        if (m_pos >= m_s.size()) {
            Fail(QStringLiteral("выражение обрывается"));
        }
        const QChar c = m_s.at(m_pos);
        // Brackets leave no node of their own; the inner comparison simply becomes the operand.
        if (Eat("(")) {
            auto n = Comparison();
            if (!Eat(")")) {
                Fail(QStringLiteral("не закрыта скобка"));
            }
            return n;
        }
        // The text ends at the next quote of the same kind, so the other kind may stand inside it.
        // There is no escape sign.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = m_s.indexOf(c, m_pos + 1);
            if (end < 0) {
                Fail(QStringLiteral("не закрыта кавычка"));
            }
            auto n = std::make_shared<Node>();
            n->literal = TValue::Text(m_s.mid(m_pos + 1, end - m_pos - 1));
            m_pos = end + 1;
            return n;
        }
        if (c.isDigit()) {
            int end = m_pos;
            bool dot = false;
            // Only one dot is taken: "1.2.3" reads 1.2 and leaves ".3" to be reported as extra.
            // The dot also sets the kind, and with it the arithmetic: 12 is an integer, 12.0 a
            // real.
            while (end < m_s.size() && (m_s.at(end).isDigit() || (!dot && m_s.at(end) == QLatin1Char('.')))) {
                dot = dot || m_s.at(end) == QLatin1Char('.');
                ++end;
            }
            const QString num = m_s.mid(m_pos, end - m_pos);
            m_pos = end;
            auto n = std::make_shared<Node>();
            n->literal = dot ? TValue::Real(num.toDouble()) : TValue::Integer(num.toLongLong());
            return n;
        }
        // Everything up to the first "]" is the name, so it may hold spaces and operator signs but
        // no closing bracket.
        if (c == QLatin1Char('[')) {
            const int end = m_s.indexOf(QLatin1Char(']'), m_pos + 1);
            if (end < 0) {
                Fail(QStringLiteral("не закрыта скобка «[»"));
            }
            auto n = std::make_shared<Node>();
            n->op = Op::Name;
            n->name = m_s.mid(m_pos + 1, end - m_pos - 1).trimmed();
            m_pos = end + 1;
            return n;
        }
        if (IsNameChar(c)) {
            int end = m_pos;
            while (end < m_s.size() && IsNameChar(m_s.at(end))) {
                ++end;
            }
            const QString name = m_s.mid(m_pos, end - m_pos);
            m_pos = end;
            // A name is a function only if a bracket follows, with or without spaces between.
            // Without one, even "Round" is looked up as an ordinary name.
            if (Eat("(")) {
                return Call(name);
            }
            auto n = std::make_shared<Node>();
            n->op = Op::Name;
            n->name = name;
            return n;
        }
        Fail(QStringLiteral("неожиданный символ «%1»").arg(c));
    }
    std::shared_ptr<Node> Call(const QString &name)
    {
        std::vector<std::shared_ptr<Node>> args;
        // An empty argument list parses here and is then refused by the count check, since each
        // function needs at least two arguments.
        if (!Eat(")")) {
            do {
                args.push_back(Comparison());
            } while (Eat(","));
            if (!Eat(")")) {
                Fail(QStringLiteral("не закрыта скобка после аргументов %1").arg(name));
            }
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
            Fail(QStringLiteral("неизвестная функция %1 (есть IIf, Format, Round)").arg(name));
        }
        if (args.size() != want) {
            Fail(QStringLiteral("функции %1 нужно аргументов: %2").arg(name, QString::number(want)));
        }
        if (op == Op::Format && args[1]->op == Op::Literal) {
            TDisplayFormat::Parse(args[1]->literal.ToText()); // a bad format is a template fault, not a data one
        }
        return Make(op, std::move(args));
    }

    const QString &m_s;
    int m_pos = 0;
    int m_depth = 0;
};

// The kinds that can meet money without leaving its exact integer form. Reals are left out, so
// money combined with a real is computed in double.
bool IsMoneyish(const TValue &v)
{
    return v.ValueKind() == TValue::Kind::Money || v.ValueKind() == TValue::Kind::Integer || v.IsNull();
}

// The kinds of the operands choose the kind of the result: text joining first, then dates moved by
// days, whole numbers, money, and double for the rest. A null counts as an integer in that choice,
// so it does not push a sum into double.
TValue Arith(Op op, const TValue &a, const TValue &b)
{
    using K = TValue::Kind;
    if (op == Op::Add && (a.ValueKind() == K::Text || b.ValueKind() == K::Text)) {
        return TValue::Text(a.ToText() + b.ToText());
    }
    if ((op == Op::Add || op == Op::Sub) && a.ValueKind() == K::DateTime
        && (b.ValueKind() == K::Integer || b.ValueKind() == K::Real)) {
        // The number is a count of days, rounded to whole seconds: adding 1.5 moves the date by
        // 129600 seconds.
        return TValue::DateTime(a.AsDateTime().addSecs(
            static_cast<qint64>(std::llround(b.AsDouble() * 86400.0 * (op == Op::Sub ? -1 : 1)))));
    }
    const bool ints = (a.ValueKind() == K::Integer || a.IsNull()) && (b.ValueKind() == K::Integer || b.IsNull());
    const bool money = (a.ValueKind() == K::Money || b.ValueKind() == K::Money) && IsMoneyish(a) && IsMoneyish(b);
    switch (op) {
    case Op::Add:
        if (ints) {
            return TValue::Integer(a.AsInteger() + b.AsInteger());
        }
        if (money) {
            return TValue::Money(a.AsMoneyRaw() + b.AsMoneyRaw());
        }
        return TValue::Real(a.AsDouble() + b.AsDouble());
    case Op::Sub:
        if (ints) {
            return TValue::Integer(a.AsInteger() - b.AsInteger());
        }
        if (money) {
            return TValue::Money(a.AsMoneyRaw() - b.AsMoneyRaw());
        }
        return TValue::Real(a.AsDouble() - b.AsDouble());
    case Op::Mul:
        if (ints) {
            return TValue::Integer(a.AsInteger() * b.AsInteger());
        }
        // Only one side may be money, because multiplying two raw amounts would apply the scale of
        // 10000 twice. 12.50 times 3 is 125000 * 3 = 375000, that is 37.50.
        if (money && (a.ValueKind() != K::Money || b.ValueKind() != K::Money)) {
            return TValue::Money(a.ValueKind() == K::Money ? a.AsMoneyRaw() * b.AsInteger()
                                                           : b.AsMoneyRaw() * a.AsInteger());
        }
        return TValue::Real(a.AsDouble() * b.AsDouble());
    case Op::Div:
        if (b.AsDouble() == 0.0) {
            return TValue(); // a blank is more useful on paper than an infinity
        }
        // Division gives a real even for two integers: 7 / 2 is 3.5.
        return TValue::Real(a.AsDouble() / b.AsDouble());
    default:
        return TValue();
    }
}

// Only the sign of the result counts. Numbers of different kinds meet as doubles and two dates as
// moments; other pairs compare as text, case-sensitively.
int Compare(const TValue &a, const TValue &b)
{
    if (a.IsNumeric() && b.IsNumeric()) {
        const double x = a.AsDouble(), y = b.AsDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.ValueKind() == TValue::Kind::DateTime && b.ValueKind() == TValue::Kind::DateTime) {
        const QDateTime x = a.AsDateTime(), y = b.AsDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.ToText(), b.ToText());
}

TValue Eval(const Node &n, const TExpression::Resolver &resolve)
{
    switch (n.op) {
    case Op::Literal:
        return n.literal;
    case Op::Name: {
        TValue v;
        if (!resolve(n.name, v)) {
            throw Unresolved{n.name};
        }
        return v;
    }
    case Op::Neg: {
        const TValue v = Eval(*n.args[0], resolve);
        // Subtracting from an integer zero, not a real one, keeps integers and money in their own
        // kind.
        return Arith(Op::Sub, TValue::Integer(0), v);
    }
    case Op::Chain: {
        TValue acc = Eval(*n.args[0], resolve);
        for (size_t i = 0; i < n.steps.size(); ++i) {
            const TValue next = Eval(*n.args[i + 1], resolve);
            // Each step sees the kind reached so far, so order shows in mixed chains: 2 + 3 + "x"
            // gives "5x", while "x" + 2 + 3 gives "x23".
            acc = n.steps[i] == Op::Concat ? TValue::Text(acc.ToText() + next.ToText()) : Arith(n.steps[i], acc, next);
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
        return TValue::Flag(Compare(Eval(*n.args[0], resolve), Eval(*n.args[1], resolve)) == 0);
    case Op::Ne:
        return TValue::Flag(Compare(Eval(*n.args[0], resolve), Eval(*n.args[1], resolve)) != 0);
    case Op::Lt:
        return TValue::Flag(Compare(Eval(*n.args[0], resolve), Eval(*n.args[1], resolve)) < 0);
    case Op::Gt:
        return TValue::Flag(Compare(Eval(*n.args[0], resolve), Eval(*n.args[1], resolve)) > 0);
    case Op::Le:
        return TValue::Flag(Compare(Eval(*n.args[0], resolve), Eval(*n.args[1], resolve)) <= 0);
    case Op::Ge:
        return TValue::Flag(Compare(Eval(*n.args[0], resolve), Eval(*n.args[1], resolve)) >= 0);
    case Op::IIf:
        // Only the chosen branch is evaluated, so an unknown name in the other one does not spoil
        // the result.
        return Eval(*n.args[Eval(*n.args[0], resolve).AsBool() ? 1 : 2], resolve);
    case Op::Format: {
        const TValue v = Eval(*n.args[0], resolve);
        const QString formatText = Eval(*n.args[1], resolve).ToText();
        // A format computed from data is first known here, and a bad one falls back to plain text
        // instead of stopping the report.
        if (!TDisplayFormat::IsValid(formatText)) {
            return TValue::Text(v.ToText());
        }
        return TValue::Text(TDisplayFormat::Parse(formatText).Format(v));
    }
    case Op::Round: {
        const TValue v = Eval(*n.args[0], resolve);
        // Digits are held to 0 to 10, so Round(x, -1) acts as Round(x, 0).
        const int digits =
            static_cast<int>(std::max<qint64>(0, std::min<qint64>(10, Eval(*n.args[1], resolve).AsInteger())));
        if (v.ValueKind() == TValue::Kind::Money && digits <= 4) {
            qint64 step = 1;
            for (int i = digits; i < 4; ++i) {
                step *= 10;
            }
            const qint64 raw = v.AsMoneyRaw();
            const qint64 half = step / 2;
            // Works on ten-thousandths, halves going away from zero. For 12.345 and two digits,
            // step is 100 and raw 123450: (123450 + 50) / 100 = 1235, times 100 is 123500, or
            // 12.35. Negative amounts are mirrored, as integer division cuts toward zero.
            const qint64 rounded = (raw >= 0 ? (raw + half) / step : -((-raw + half) / step)) * step;
            return TValue::Money(rounded);
        }
        if (v.ValueKind() == TValue::Kind::Integer) {
            return v;
        }
        // Money asked for more than four digits also lands here and comes back as a real.
        const double p = std::pow(10.0, digits);
        return TValue::Real(std::round(v.AsDouble() * p) / p);
    }
    }
    return TValue();
}

// Lists names in order of first appearance, without repeats. Both branches of an IIf are included,
// though a row evaluates just one.
void Collect(const Node &n, QStringList &out)
{
    if (n.op == Op::Name && !out.contains(n.name)) {
        out << n.name;
    }
    for (const auto &a : n.args) {
        Collect(*a, out);
    }
}

} // namespace

std::shared_ptr<const TExpression> TExpression::Compile(const QString &source)
{
    auto e = std::make_shared<TExpression>();
    if (source.trimmed().isEmpty()) {
        throw EReportError(QStringLiteral("Пустое выражение."));
    }
    // The nodes keep their own texts, so source is needed only during this call.
    Parser p(source);
    e->m_root = p.ParseAll();
    return e;
}

TValue TExpression::Evaluate(const Resolver &resolve, QString &unresolved) const
{
    // Cleared first so that a name left from an earlier row is not taken for a failure of this
    // one. A null result alone does not show a failure, since division by zero gives null too.
    unresolved.clear();
    try {
        return Eval(*m_root, resolve);
    } catch (const Unresolved &u) {
        unresolved = u.name;
        return TValue();
    }
}

QStringList TExpression::Names() const
{
    QStringList out;
    Collect(*m_root, out);
    return out;
}

} // namespace report
