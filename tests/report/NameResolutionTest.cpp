/*
 * Follows a bracketed field in a template from its source text to the characters printed:
 * splitting the text, finding a value for the name, evaluating an expression and formatting the
 * result. Name lookup and visibility are tested by laying out a small template through PrintOne,
 * while splitting, expressions and formats are also called directly, without a layout. PrintOne
 * fixes the clock and declares one total, and Evaluate knows one name, so the expected strings can
 * be written as constants. Numbers are expected in Russian form although no locale is set here.
 */
#include "BandLayout.h"
#include "DisplayFormat.h"
#include "EReportError.h"
#include "Expression.h"
#include "LayoutEngine.h"
#include "ListDataSource.h"
#include "ReportFixtures.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Prints one text in the summary band and returns what came out.
struct Printed {
    // Texts of the last page joined with '|', so a second printed text would show up; empty when
    // the object is hidden.
    QString text;
    QStringList unresolved;
};

// The template declares a total Sum over [Qty], so [Sum] can be resolved without a host when the
// data has a Qty column. The content is escaped here, but attributes goes into the element as raw
// XML, so the caller must escape it.
Printed PrintOne(const QString &content, const ValueCallback &callback = nullptr, IDataSource *data = nullptr,
                 const QString &attributes = QString())
{
    QString escaped = content.toHtmlEscaped();
    // The two-argument arg() fills both places in one pass; with two chained calls a "%2" inside
    // attributes would be replaced by the content.
    const TReportTemplate tpl =
        TemplateFrom(SmallPage(QStringLiteral("<total name=\"Sum\" value=\"[Qty]\"/>"
                                              "<band type=\"masterData\" height=\"5\"/>"
                                              "<band type=\"summary\" height=\"10\"><text width=\"80\" height=\"10\" "
                                              "padding=\"0\" wrap=\"false\" %1>%2</text></band>")
                                   .arg(attributes, escaped)));
    // The print time is passed in, so [Date] and [Time] do not depend on the day the test runs.
    TLayoutEngine engine(tpl, data, callback, QDateTime(QDate(2009, 5, 20), QTime(14, 5)));
    const TPreparedReport r = engine.Run();
    // The summary follows the data rows, so it is looked for on the last page, whose number equals
    // the page count.
    return {TextsOnPage(r, r.PageCount()).join(QLatin1Char('|')), r.unresolvedNames};
}

// Compiles and evaluates without a layout. M is the one name that resolves; another name ends up
// in missing and fails the check, but the value is still returned because EXPECT does not stop the
// test.
TValue Evaluate(const QString &source)
{
    QString missing;
    const TValue v = TExpression::Compile(source)->Evaluate(
        [](const QString &name, TValue &out) {
            if (name == QLatin1String("M")) {
                // Money counts ten-thousandths. The third decimal makes rounding visible: 2.345
                // prints as 2,35.
                out = TValue::Money(23450); // 2.345
                return true;
            }
            return false;
        },
        missing);
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
    return v;
}

} // namespace

TEST(NameResolution, BracketsAndTheirEscapes)
{
    struct Case {
        const char *text;
        // Expected pieces in order: true marks a field, whose text comes without its outer
        // brackets, false marks literal text.
        std::vector<std::pair<bool, const char *>> segments;
    };
    // Doubled brackets stand for one literal bracket, a bracket inside quotes does not close the
    // field, and inner brackets stay in the field's text. An unclosed or empty pair is kept as
    // plain text.
    const Case cases[] = {
        {"Итого: [Sum] руб.", {{false, "Итого: "}, {true, "Sum"}, {false, " руб."}}},
        {"[[Page]] и ]]", {{false, "[Page] и ]"}}},
        {"[IIf([A] > 1, \"]\", \"x\")]", {{true, "IIf([A] > 1, \"]\", \"x\")"}}},
        {"незакрытая [скобка", {{false, "незакрытая [скобка"}}},
        {"пусто [] тут", {{false, "пусто [] тут"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QList<TBandLayout::Segment> s = TBandLayout::ParseText(QString::fromUtf8(c.text));
        // Must stop the test on a mismatch: the loop below indexes s by the expected count and
        // would run past a shorter list.
        ASSERT_EQ(s.size(), static_cast<qsizetype>(c.segments.size()));
        for (size_t i = 0; i < c.segments.size(); ++i) {
            EXPECT_EQ(s.at(static_cast<int>(i)).field, c.segments[i].first);
            EXPECT_EQ(s.at(static_cast<int>(i)).text, QString::fromUtf8(c.segments[i].second));
        }
    }
}

TEST(NameResolution, HostFirstThenBuiltInsThenTotalsThenExpressions)
{
    // The second column shares its name with the built-in Page, which is what makes the order of
    // lookup visible.
    TListDataSource data({QStringLiteral("Qty"), QStringLiteral("Page")});
    data.AddRow({TValue::Integer(2), TValue::Text(QStringLiteral("колонка"))});
    data.AddRow({TValue::Integer(3), TValue::Text(QStringLiteral("колонка"))});
    const ValueCallback host = [](const QString &name, TValue &v) {
        if (name == QLatin1String("Date")) {
            v = TValue::Text(QStringLiteral("дата хоста"));
            return true;
        }
        if (name == QLatin1String("Sum")) {
            v = TValue::Text(QStringLiteral("сумма хоста"));
            return true;
        }
        // The whole text between the brackets is offered to the host before it is taken as an
        // expression, so this answer replaces the computed one.
        if (name == QLatin1String("Qty * 10")) {
            v = TValue::Text(QStringLiteral("выражение хоста"));
            return true;
        }
        if (name == QLatin1String("K")) {
            v = TValue::Integer(100);
            return true;
        }
        return false;
    };
    struct Case {
        const char *text;
        bool withHost;
        const char *expected;
    };
    // With a text operand '+' joins, so 100 and the host's Sum give "100сумма хоста", while K + 1
    // adds up to 101. Without the host Sum is 2 + 3 = 5, hence 50 for [Sum * 10].
    const Case cases[] = {
        {"[Date]", true, "дата хоста"},
        {"[Date]", false, "20.05.2009"},
        {"[Page] [Time]", false, "1 14:05"}, // a built-in wins over a column of the same name
        {"[Sum]", true, "сумма хоста"},
        {"[Sum]", false, "5"}, // the total over both rows
        {"[Qty * 10]", true, "выражение хоста"},
        {"[Sum * 10]", false, "50"},
        {"[K + Sum]", true, "100сумма хоста"}, // names inside an expression go to the host too
        {"[K + 1]", true, "101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // An empty callback means no host. The same data object serves each case, so a run has to
        // read it from the first row again, or Sum would not be 5.
        const Printed p = PrintOne(QString::fromUtf8(c.text), c.withHost ? host : ValueCallback(), &data);
        EXPECT_EQ(p.text, QString::fromUtf8(c.expected));
        EXPECT_TRUE(p.unresolved.isEmpty());
    }
}

TEST(NameResolution, UnresolvedNamesPrintAMarkerAndAreListed)
{
    const Printed p = PrintOne(QStringLiteral("[Nobody] / [Ghost + 1] / [no such thing!] / [Nobody]"));
    EXPECT_EQ(p.text, QStringLiteral("[?Nobody] / [?Ghost + 1] / [?no such thing!] / [?Nobody]"));
    // The marker repeats the whole bracket text, but the list names just what is missing: Ghost,
    // not "Ghost + 1". Text that is not a valid expression is listed whole, and Nobody appears
    // once though it is printed twice.
    EXPECT_EQ(p.unresolved,
              (QStringList{QStringLiteral("Nobody"), QStringLiteral("Ghost"), QStringLiteral("no such thing!")}));
}

TEST(NameResolution, ExpressionLanguage)
{
    struct Case {
        const char *source;
        const char *expected;
    };
    // Equal operators group from the left: 12 / 4 / 3 is 1, so that line gives 6 - 1 + 1 = 6.
    // Integers divide without truncation, and division by zero yields an empty value instead of an
    // error. M * 3 is 7.035, which Round(…, 0) makes 7 and which still prints as money, "7,00".
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 / 4", "2,5"},
        {"7 - -2", "9"},
        {"10 - 2 - 3", "5"},
        {"2 * 3 - 12 / 4 / 3 + 1", "6"},
        {"1 / 0", ""},
        {"\"№ \" & 12 & '/' & 2009", "№ 12/2009"},
        {"IIf(3 >= 3, \"да\", \"нет\")", "да"},
        {"IIf(\"а\" <> \"а\", 1, 2)", "2"},
        {"2 < 1", "Нет"},
        {"Round(M, 2)", "2,35"},
        {"Round(M * 3, 0)", "7,00"},
        {"M + 1", "3,35"},
        {"Format(1234567.891, \"money\")", "1 234 567,89"},
        {"Format(M, \"number:1\")", "2,3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(Evaluate(QString::fromUtf8(c.source)).ToText(), QString::fromUtf8(c.expected));
    }
    // Errors must surface in Compile, before a value is asked for; this covers unknown functions,
    // wrong argument counts and unknown format names as well as broken syntax.
    for (const char *bad : {"1 +", "(1", "Foo(1)", "IIf(1, 2)", "\"open", "Format(1, \"weird\")", "1 2"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TExpression::Compile(QString::fromUtf8(bad)), EReportError);
    }
    EXPECT_THROW(TExpression::Compile(QString(200, QLatin1Char('(')) + QStringLiteral("1")), EReportError);
}

// A flat chain must not cost a stack frame per operator: tens of thousands of terms in one field
// used to overflow the stack of the program printing it.
TEST(NameResolution, VeryLongFlatChainsEvaluate)
{
    QStringList ones;
    for (int i = 0; i < 30000; ++i) {
        ones << QStringLiteral("1");
    }
    // Goes through the whole printing path, so splitting the text and laying it out must cope with
    // the length too.
    EXPECT_EQ(PrintOne(QLatin1Char('[') + ones.join(QLatin1Char('+')) + QLatin1Char(']')).text,
              QStringLiteral("30000"));

    QStringList parts;
    for (int i = 0; i < 50000; ++i) {
        parts << (i % 2 ? QStringLiteral("\"б\"") : QStringLiteral("7"));
    }
    const QString chain = parts.join(QStringLiteral(" & ")) + QStringLiteral(" & M");
    const QString joined = Evaluate(chain).ToText();
    // 50000 one-character parts plus the four characters of "2,35". The last part has an odd
    // index, so "б" stands before the money.
    EXPECT_EQ(joined.size(), 50000 + 4);
    EXPECT_TRUE(joined.startsWith(QStringLiteral("7б7б"))) << joined.left(10).toStdString();
    EXPECT_TRUE(joined.endsWith(QStringLiteral("б2,35"))) << joined.right(10).toStdString();
    // Literals are not names, so M remains as the single entry.
    EXPECT_EQ(TExpression::Compile(chain)->Names(), QStringList{QStringLiteral("M")});
}

TEST(NameResolution, DisplayFormats)
{
    struct Case {
        const char *format;
        TValue value;
        const char *expected;
    };
    const QDateTime may20(QDate(2009, 5, 20), QTime(0, 0));
    // Without a format money still gets two decimals and grouping. Halves round away from zero
    // (24.25 to 24,3), percent does not multiply by 100, and a text under a date format passes
    // through unchanged.
    const Case cases[] = {
        {"", TValue::Money(15000000), "1 500,00"},
        {"money", TValue::Money(12345000), "1 234,50"},
        {"money", TValue::Money(-5000), "-0,50"},
        {"number:0", TValue::Real(1234.5), "1 235"},
        {"number:3", TValue::Integer(7), "7,000"},
        {"percent:1", TValue::Real(24.25), "24,3 %"},
        {"date", TValue::DateTime(may20), "20.05.2009"},
        {"dateLong", TValue::DateTime(may20), "20 мая 2009 г."},
        {"date", TValue::Text(QStringLiteral("не дата")), "не дата"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(TDisplayFormat::Parse(QString::fromUtf8(c.format)).Format(c.value), QString::fromUtf8(c.expected));
    }
    const TDisplayFormat money = TDisplayFormat::Parse(QStringLiteral("money"));
    // The second argument blanks a zero; the third is what prints in place of a blank, here for a
    // value that is empty.
    EXPECT_EQ(money.Format(TValue::Money(0), true), QString());
    EXPECT_EQ(money.Format(TValue(), true, QStringLiteral("—")), QStringLiteral("—"));
    EXPECT_EQ(money.Format(TValue::Money(0), false), QStringLiteral("0,00"));
}

TEST(NameResolution, VisibilityConditionHidesAnObject)
{
    // The condition is written as "&gt;" because PrintOne puts attributes into the XML unescaped.
    EXPECT_EQ(PrintOne(QStringLiteral("видно"), nullptr, nullptr, QStringLiteral("visible=\"1 &gt; 0\"")).text,
              QStringLiteral("видно"));
    // The text is on page 1, so the condition is false and nothing is printed.
    EXPECT_EQ(PrintOne(QStringLiteral("скрыто"), nullptr, nullptr, QStringLiteral("visible=\"[Page] = 2\"")).text,
              QString());
}
