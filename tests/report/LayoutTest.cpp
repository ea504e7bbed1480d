/*
 * Runs small band templates through the layout engine and checks on which page, and how many
 * millimetres from the top, each text lands. Prepare wraps the bands in a small page, lays them
 * out over the rows made by Numbers and returns the prepared report, in which Only and FindText
 * look up the printed texts. The expected positions rest on a page with a printable area from 10
 * to 90 mm, so bands share 80 mm. Found counts pages from 1, while the pages list of the report is
 * indexed from 0.
 */
#include "EReportError.h"
#include "LayoutEngine.h"
#include "ListDataSource.h"
#include "ReportFixtures.h"
#include "TextMeasurer.h"

#include <gtest/gtest.h>

using namespace report;

namespace {

// Absorbs rounding in the positions, yet stays far below the 0.1 mm overflow that one of the tests
// has to notice.
constexpr double Tol = 0.001; // mm

// Rows N = 1..count, with G the group each row belongs to.
TListDataSource Numbers(int count, int groupSize = 1000)
{
    TListDataSource data({QStringLiteral("N"), QStringLiteral("G")});
    // A count of 0 leaves the columns defined but adds no rows.
    for (int n = 1; n <= count; ++n) {
        // The division drops the remainder: with groups of 7, rows 1 to 7 get G = 1 and row 8 gets
        // 2. The default size keeps the short lists used here in one group.
        data.AddRow({TValue::Integer(n), TValue::Integer((n - 1) / groupSize + 1)});
    }
    return data;
}

// Data may be null for templates that print no rows.
TPreparedReport Prepare(const QString &bands, IDataSource *data)
{
    const TReportTemplate tpl = TemplateFrom(SmallPage(bands));
    // The fixed date and time keep the result independent of the clock.
    TLayoutEngine engine(tpl, data, nullptr, QDateTime(QDate(2009, 5, 20), QTime(9, 0)));
    return engine.Run();
}

// Expects the text exactly once in the whole report, so a row that is lost or printed twice fails
// here. When nothing is found, an empty Found is returned and the test goes on to report its other
// checks.
Found Only(const TPreparedReport &r, const QString &text)
{
    const std::vector<Found> f = FindText(r, text);
    EXPECT_EQ(f.size(), 1u) << text.toStdString();
    return f.empty() ? Found{} : f.front();
}

// The height is passed as text so that a value such as 20.025 reaches the template unchanged.
QString Row(const char *height) // a data band with one line of text at its top
{
    return QStringLiteral("<band type=\"masterData\" height=\"%1\"><text width=\"60\" height=\"5\" "
                          "padding=\"0\">Строка [N]</text></band>")
        .arg(QString::fromLatin1(height));
}

} // namespace

TEST(Layout, BandThatFitsExactlyStaysAndOneTenthOverMoves)
{
    // The last row starts at 10 + 3 × 20 = 70 when it fits. Otherwise it opens page 2 at the top
    // margin, 10.
    struct Case {
        const char *height;
        int pages;
        int lastPage;
        double lastTop;
    };
    // Four bands on an 80 mm area: 4 × 20 fits to the millimetre, 4 × 20.025 is 0.1 mm over.
    for (const Case &c : {Case{"20", 1, 1, 70.0}, Case{"20.025", 2, 2, 10.0}}) {
        SCOPED_TRACE(c.height);
        TListDataSource data = Numbers(4);
        const TPreparedReport r = Prepare(Row(c.height), &data);
        EXPECT_EQ(r.PageCount(), c.pages);
        // Nothing in this template needs to be known ahead of time, so one pass is enough.
        EXPECT_EQ(r.passes, 1);
        const Found last = Only(r, QStringLiteral("Строка 4"));
        EXPECT_EQ(last.page, c.lastPage);
        EXPECT_NEAR(last.top, c.lastTop, Tol);
        EXPECT_NEAR(Only(r, QStringLiteral("Строка 3")).top, 10 + 2 * QString::fromLatin1(c.height).toDouble(), Tol);
    }
}

TEST(Layout, PageFooterSpaceIsReservedOnEveryPage)
{
    // The footer leaves 70 mm of the 80, which hold three rows of 20. The third starts at 10 + 2 ×
    // 20 = 50 and the fourth moves on.
    TListDataSource data = Numbers(4);
    const TPreparedReport r =
        Prepare(Row("20")
                    + QStringLiteral("<band type=\"pageFooter\" height=\"10\">"
                                     "<text width=\"60\" height=\"5\" padding=\"0\">Подвал [Page]</text></band>"),
                &data);
    ASSERT_EQ(r.PageCount(), 2);
    EXPECT_NEAR(Only(r, QStringLiteral("Строка 3")).top, 50, Tol);
    EXPECT_EQ(Only(r, QStringLiteral("Строка 4")).page, 2);
    // The second page holds a single row, and its footer still stands at the bottom rather than
    // right below that row.
    for (int p = 1; p <= 2; ++p) {
        const Found footer = Only(r, QStringLiteral("Подвал %1").arg(p));
        EXPECT_EQ(footer.page, p);
        EXPECT_NEAR(footer.top, 80, Tol); // 100 − 10 margin − 10 footer
    }
}

TEST(Layout, DataHeaderRepeatsOnEveryPageOnlyWhenAskedTo)
{
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat);
        // The header and three rows take 70 mm, and a fourth row would need 90, so the break falls
        // after row 3 in both variants.
        TListDataSource data = Numbers(6);
        const TPreparedReport r = Prepare(QStringLiteral("<band type=\"dataHeader\" height=\"10\" repeat=\"%1\"><text "
                                                         "width=\"60\" height=\"5\" padding=\"0\">Шапка</text></band>")
                                                  .arg(repeat ? QStringLiteral("true") : QStringLiteral("false"))
                                              + Row("20"),
                                          &data);
        ASSERT_EQ(r.PageCount(), 2);
        const std::vector<Found> headers = FindText(r, QStringLiteral("Шапка"));
        ASSERT_EQ(headers.size(), repeat ? 2u : 1u);
        for (const Found &h : headers) {
            EXPECT_NEAR(h.top, 10, Tol);
        }
        const Found fourth = Only(r, QStringLiteral("Строка 4"));
        EXPECT_EQ(fourth.page, 2);
        // Below a repeated header row 4 starts at 10 + 10 = 20; without one it takes the top of
        // the page.
        EXPECT_NEAR(fourth.top, repeat ? 20 : 10, Tol);
    }
}

TEST(Layout, GrowingTextCrossesThePageEndAndPushesWhatIsBelow)
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i) {
        lines << QStringLiteral("строка %1").arg(i);
    }
    TListDataSource data = Numbers(1);
    const TPreparedReport r =
        Prepare(QStringLiteral("<band type=\"masterData\" height=\"10\" canGrow=\"true\">"
                               "<text width=\"60\" height=\"5\" padding=\"0\" canGrow=\"true\">%1</text>"
                               "<text y=\"5\" width=\"60\" height=\"5\" padding=\"0\">Ниже</text></band>")
                    .arg(lines.join(QLatin1Char('\n'))),
                &data);
    // Measured rather than written down, because the spacing comes from the font.
    const double spacing =
        TTextMeasurer::LineSpacing(TTextMeasurer::MakeFont(QStringLiteral("Liberation Sans"), 10, false, false, false));
    // Two pages offer 2 × 80 = 160 mm. With less text than that, the three pages expected below
    // would be wrong.
    ASSERT_GT(40 * spacing, 160.0); // the text needs more than two pages
    EXPECT_EQ(r.PageCount(), 3);
    // No line is on page 0, so the first line is checked as one that opens a page.
    Found previous{0, 0};
    for (int i = 1; i <= 40; ++i) {
        const Found f = Only(r, QStringLiteral("строка %1").arg(i));
        EXPECT_GE(f.top, 10 - Tol);
        EXPECT_LE(f.top + spacing, 90 + Tol) << "line " << i << " runs past the page's end";
        // Lines follow each other without a gap on a page, and the first one on a new page starts
        // at the margin. Together with the limit above, this shows that no line is split by a page
        // end.
        if (f.page == previous.page) {
            EXPECT_NEAR(f.top, previous.top + spacing, Tol) << "line " << i;
        } else {
            EXPECT_NEAR(f.top, 10, Tol) << "line " << i << " should open page " << f.page;
        }
        previous = f;
    }
    // In the template this text sits at 5 mm, right under the growing one. It has to move down by
    // the whole growth and follow the last line.
    const Found below = Only(r, QStringLiteral("Ниже"));
    EXPECT_EQ(below.page, previous.page);
    EXPECT_NEAR(below.top, previous.top + spacing, Tol);
}

TEST(Layout, GroupFooterIsKeptWithItsData)
{
    // Header 10 + seven rows of 10 fill the 80 mm area; the footer would be left alone on page 2.
    TListDataSource data = Numbers(9, 7);
    const TPreparedReport r =
        Prepare(QStringLiteral("<band type=\"groupHeader\" name=\"ByG\" condition=\"[G]\" height=\"10\">"
                               "<text width=\"60\" height=\"5\" padding=\"0\">Группа [G]</text></band>")
                    + Row("10")
                    + QStringLiteral("<band type=\"groupFooter\" group=\"ByG\" height=\"10\">"
                                     "<text width=\"60\" height=\"5\" padding=\"0\">Итог группы [G]</text></band>"),
                &data);
    ASSERT_EQ(r.PageCount(), 2);
    // After the header row 6 starts at 10 + 10 + 5 × 10 = 70.
    EXPECT_NEAR(Only(r, QStringLiteral("Строка 6")).top, 70, Tol);
    // Row 7 would still fit on page 1, from 80 to 90, but it is moved so that the footer does not
    // stand without data.
    const Found seventh = Only(r, QStringLiteral("Строка 7"));
    EXPECT_EQ(seventh.page, 2);
    EXPECT_NEAR(seventh.top, 10, Tol);
    const Found footer = Only(r, QStringLiteral("Итог группы 1")); // the finished group's value, not the next row's
    EXPECT_EQ(footer.page, 2);
    EXPECT_NEAR(footer.top, 20, Tol);
    // Page 2 therefore holds row 7 at 10, the footer at 20 and the next group's header at 30.
    EXPECT_NEAR(Only(r, QStringLiteral("Группа 2")).top, 30, Tol);
    // The last group is closed by the end of the data, with no following row to show that G has
    // changed.
    EXPECT_EQ(FindText(r, QStringLiteral("Итог группы 2")).size(), 1u);
}

TEST(Layout, PageTotalsRestartWhileRunningTotalsCarryOn)
{
    // The rows 1 to 6 add up to 21 and the rows 7 to 10 to 34, which makes 55 for the whole
    // report.
    TListDataSource data = Numbers(10);
    const TPreparedReport r =
        Prepare(QStringLiteral("<total name=\"PageSum\" value=\"[N]\" reset=\"page\"/>"
                               "<total name=\"RunSum\" value=\"[N]\"/>"
                               "<total name=\"PageAhead\" value=\"[N]\" reset=\"page\" running=\"false\"/>"
                               "<band type=\"pageHeader\" height=\"10\"><text width=\"60\" height=\"5\" "
                               "padding=\"0\">Σ [PageAhead]</text></band>"
                               "<band type=\"pageFooter\" height=\"10\"><text width=\"60\" height=\"5\" "
                               "padding=\"0\">[PageSum]/[RunSum]</text></band>")
                    + Row("10"),
                &data);
    // Six rows fit between header and footer: 1..6 and 7..10.
    ASSERT_EQ(r.PageCount(), 2);
    EXPECT_EQ(r.passes, 2); // the header shows a page's total before its rows
    EXPECT_EQ(Only(r, QStringLiteral("21/21")).page, 1);
    // The page total has started again from zero, while the running total still includes the 21 of
    // page 1.
    EXPECT_EQ(Only(r, QStringLiteral("34/55")).page, 2);
    EXPECT_EQ(Only(r, QStringLiteral("Σ 21")).page, 1);
    // A total with running="false" shows its final value for the page wherever it is printed, here
    // above the rows it sums.
    EXPECT_EQ(Only(r, QStringLiteral("Σ 34")).page, 2);
}

TEST(Layout, PageNofMKnowsTheLastPage)
{
    // Beside the footer 70 mm remain, room for three rows of 20, so seven rows are spread as 3, 3
    // and 1.
    TListDataSource data = Numbers(7);
    const TPreparedReport r =
        Prepare(Row("20")
                    + QStringLiteral("<band type=\"pageFooter\" height=\"10\">"
                                     "<text width=\"60\" height=\"5\" padding=\"0\">[PageNofM]</text></band>"),
                &data);
    ASSERT_EQ(r.PageCount(), 3);
    // The number of pages is known only when the first pass has ended, so a second one prints it.
    EXPECT_EQ(r.passes, 2);
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(Only(r, QStringLiteral("Страница %1 из 3").arg(p)).page, p);
    }
}

TEST(Layout, RowsThatReadPagesOrTotalsAreDrawnAgainInTheSecondPass)
{
    // The second pass places the first pass's rows as they were unless they show what it changes.
    TListDataSource data = Numbers(7);
    const TPreparedReport r =
        Prepare(QStringLiteral(
                    "<total name=\"Sum\" value=\"[N]\"/>"
                    "<band type=\"masterData\" height=\"20\"><text width=\"80\" height=\"5\" padding=\"0\">"
                    "Строка [N]: [Page] из [TotalPages], всего [Sum]</text></band>"
                    "<band type=\"pageFooter\" height=\"10\"><text width=\"60\" height=\"5\">[PageNofM]</text></band>"),
                &data);
    ASSERT_EQ(r.PageCount(), 3);
    // Row 1 shows the total as it stood at that row. If the sum carried on from the first pass, it
    // would read 29 here.
    EXPECT_EQ(Only(r, QStringLiteral("Строка 1: 1 из 3, всего 1")).page, 1);
    // 1 + 2 + ... + 7 = 28.
    EXPECT_EQ(Only(r, QStringLiteral("Строка 7: 3 из 3, всего 28")).page, 3);
    TListDataSource plain = Numbers(7);
    const TPreparedReport q = Prepare(Row("20")
                                          + QStringLiteral("<band type=\"pageFooter\" height=\"10\">"
                                                           "<text width=\"60\" height=\"5\">[PageNofM]</text></band>"),
                                      &plain);
    // The footer alone asks for the second pass here, as these rows show neither pages nor totals.
    EXPECT_EQ(q.passes, 2);
    for (int n = 1; n <= 7; ++n) {
        // Three rows to a page: row 3 gives 2 / 3 + 1 = 1, row 4 gives 2 and row 7 gives 3. Only
        // also makes sure that the second pass has not printed a row again.
        EXPECT_EQ(Only(q, QStringLiteral("Строка %1").arg(n)).page, (n - 1) / 3 + 1);
    }
}

TEST(Layout, EmptyDataStillPrintsHeadersFootersAndSummary)
{
    TListDataSource data = Numbers(0);
    const TPreparedReport r = Prepare(
        QStringLiteral(
            "<total name=\"Cnt\" function=\"count\"/>"
            "<band type=\"dataHeader\" height=\"10\"><text width=\"60\" height=\"5\" padding=\"0\">Шапка</text></band>")
            + Row("10")
            + QStringLiteral("<band type=\"summary\" height=\"10\"><text width=\"60\" height=\"5\" "
                             "padding=\"0\">Всего: [Cnt]</text></band>"),
        &data);
    ASSERT_EQ(r.PageCount(), 1);
    // The complete list shows that the data band printed nothing, and that a count over no rows
    // reads 0 rather than blank.
    EXPECT_EQ(TextsOnPage(r, 1), (QStringList{QStringLiteral("Шапка"), QStringLiteral("Всего: 0")}));
}

TEST(Layout, UnknownFontFallsBackPredictablyAndIsReported)
{
    const TPreparedReport r =
        Prepare(QStringLiteral("<band type=\"summary\" height=\"10\">"
                               "<text width=\"60\" height=\"5\" font=\"Нет Такого Шрифта\">текст</text></band>"),
                nullptr);
    // The fallback is the one font in the report, and the warning names the family that was asked
    // for.
    ASSERT_EQ(r.fonts.size(), 1);
    EXPECT_EQ(r.fonts.first().family(), QStringLiteral("Liberation Sans"));
    ASSERT_EQ(r.warnings.size(), 1);
    EXPECT_TRUE(r.warnings.first().contains(QStringLiteral("Нет Такого Шрифта")));
}

TEST(Layout, WindowsFamiliesPrintInTheirMetricTwinsWithoutAWarning)
{
    // A template written on a Windows workstation must lay out the same on a Linux one.
    const TPreparedReport r =
        Prepare(QStringLiteral("<band type=\"summary\" height=\"20\">"
                               "<text width=\"60\" height=\"5\" font=\"Arial\">один</text>"
                               "<text y=\"5\" width=\"60\" height=\"5\" font=\"Times New Roman\">два</text>"
                               "<text y=\"10\" width=\"60\" height=\"5\" font=\"courier new\">три</text></band>"),
                nullptr);
    QStringList families;
    for (const QFont &f : r.fonts) {
        families << f.family();
    }
    // The fonts are listed in the order in which the template uses them. The lower-case "courier
    // new" shows that the family is matched regardless of case.
    EXPECT_EQ(families, (QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("Liberation Serif"),
                                     QStringLiteral("Liberation Mono")}));
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    // MetricTwin also answers in the other direction, from the Liberation family to the Windows
    // one.
    EXPECT_EQ(TTextMeasurer::MetricTwin(QStringLiteral("Liberation Serif")), QStringLiteral("Times New Roman"));
}

TEST(Layout, StretchedCellsShareTheGrownRowHeight)
{
    // Of the three cells the first grows to four lines, the second stretches to the row and the
    // third does neither.
    TListDataSource data = Numbers(1);
    const TPreparedReport r =
        Prepare(QStringLiteral("<band type=\"masterData\" height=\"6\" canGrow=\"true\">"
                               "<text width=\"20\" height=\"6\" canGrow=\"true\" frame=\"left\">а\nб\nв\nг</text>"
                               "<text x=\"20\" width=\"20\" height=\"6\" stretch=\"true\" frame=\"left\">[N]</text>"
                               "<text x=\"40\" width=\"20\" height=\"6\" frame=\"left\">[N]</text></band>"),
                &data);
    std::vector<double> frames; // heights of the left frame lines, one per cell
    for (const TDrawItem &it : r.pages.at(0).items) {
        // The left frame is drawn as a line as tall as its cell, so its height tells the height of
        // the cell.
        if (it.type == TDrawItem::Type::Line) {
            frames.push_back(it.bounds.height());
        }
    }
    ASSERT_EQ(frames.size(), 3u);
    // Without real growth the comparison on the next line would prove nothing.
    EXPECT_GT(frames[0], 6.0);
    EXPECT_NEAR(frames[1], frames[0], Tol);
    EXPECT_NEAR(frames[2], 6.0, Tol);
}

TEST(Layout, HeadersThatFillThePageStopTheReportWithAMessage)
{
    TListDataSource data = Numbers(3);
    // The repeated header leaves 0.5 mm of the 80, too little for a line of text. A new page would
    // start with the same header and be just as full, so breaking pages could go on without end.
    const TReportTemplate tpl =
        TemplateFrom(SmallPage(QStringLiteral("<band type=\"dataHeader\" height=\"79.5\" repeat=\"true\"/>"
                                              "<band type=\"masterData\" height=\"10\" canGrow=\"true\"><text "
                                              "width=\"60\" height=\"5\" canGrow=\"true\">а\nб\nв\nг</text></band>")));
    TLayoutEngine engine(tpl, &data, nullptr, QDateTime::currentDateTime());
    // A try block instead of EXPECT_THROW, because the text of the message is checked too.
    try {
        engine.Run();
        // Reached only if Run returns normally.
        FAIL() << "a report whose headers leave no room must not run on";
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("не оставляют места")));
    }
}

TEST(Layout, BarRectsFillTheShareTheirValueGivesHeldToTheBox)
{
    // Rows N = 1..4 with values N/2 - 0.5: 0, 0.5, 1 and 1.5 (held to a full box); no bar for zero.
    TListDataSource data = Numbers(4);
    const TPreparedReport r =
        Prepare(QStringLiteral("<band type=\"masterData\" height=\"20\">"
                               "<rect width=\"10\" height=\"20\" value=\"[N] / 2 - 0.5\"/>"
                               "<rect x=\"20\" width=\"30\" height=\"4\" grow=\"right\" value=\"[N] / 4\"/></band>"),
                &data);
    std::vector<QRectF> bars;
    // Four bands of 20 mm fill exactly one page, so page 0 holds every bar.
    for (const TDrawItem &it : r.pages.at(0).items) {
        if (it.type == TDrawItem::Type::Rect) {
            bars.push_back(it.bounds);
        }
    }
    // Row 1 leaves one bar and rows 2 to 4 leave two each, the upright one before the lying one.
    // That puts the upright bars at 1, 3 and 5 and the lying ones at 0, 2, 4 and 6.
    ASSERT_EQ(bars.size(), 7u); // the upright bar of the first row is left out
    const QRectF half = bars[1], full = bars[3], over = bars[5];
    // Half of the 20 mm box.
    EXPECT_NEAR(half.height(), 10.0, Tol);
    EXPECT_NEAR(half.bottom(), full.bottom() - 20.0, Tol); // standing on the band's bottom, one band lower
    EXPECT_NEAR(full.height(), 20.0, Tol);
    // The value 1.5 would give 30 mm and is held to the 20 mm of the box.
    EXPECT_NEAR(over.height(), 20.0, Tol);
    EXPECT_NEAR(bars[0].width(), 7.5, Tol); // the first row's lying bar: a quarter of 30 mm
    EXPECT_NEAR(bars[6].width(), 30.0, Tol);
    // A bar that grows to the right keeps its left edge, whatever its value.
    EXPECT_NEAR(bars[6].left(), bars[0].left(), Tol);
}
