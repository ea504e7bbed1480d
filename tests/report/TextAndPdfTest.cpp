// Text is measured from the faces' own tables and written to PDF by our own writer; these tests
// hold both to what Qt's shaper and a real PDF reader (poppler) make of the same text.

#include "ListDataSource.h"
#include "Report.h"
#include "ReportFixtures.h"
#include "TextMeasurer.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Gives the program's standard output, or a marker such as "<pdffonts failed: …>" with its error
// text, so a failure needs no check at the call: the expectation that searches the output fails
// and prints the marker.
QString RunTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished is false for a program that could not start as well as for one still running
    // after 30 s, so the exit code is looked at only once the process has ended.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Both widths are for the whole string, not a sum of single letters: "AVATAR To Yo" is full of
// kerned pairs, so a measurer that added up plain advances would come out too wide there.
TEST(TextMeasuring, WidthsAreWhatQtsShaperGivesKerningIncluded)
{
    const QStringList samples = {QStringLiteral("Должно быть выплачено, руб."), QStringLiteral("AVATAR To Yo"),
                                 QStringLiteral("8 (992) 742-66-78"), QStringLiteral("Суздаль, ул. Полевая, д. 106"),
                                 QStringLiteral("«Ёлка» — №12")};
    for (const char *family : {"Arial", "Times New Roman"}) {
        for (bool bold : {false, true}) {
            const QFont font = TTextMeasurer::MakeFont(QString::fromLatin1(family), 9, bold, false, false);
            // The metrics are taken on the measurer's own reference device. On another device the
            // advance would come in pixels of another size, and dividing it by PixelsPerMm would
            // not give millimetres.
            const QFontMetricsF shaped(font, TTextMeasurer::ReferenceDevice());
            for (const QString &s : samples) {
                SCOPED_TRACE(
                    (QString::fromLatin1(family) + (bold ? QStringLiteral(" bold: ") : QStringLiteral(": ")) + s)
                        .toStdString());
                // Qt's advance is in pixels and TextWidth is in millimetres, hence the division;
                // the two may differ by a thousandth of a millimetre.
                EXPECT_NEAR(TTextMeasurer::TextWidth(font, s), shaped.horizontalAdvance(s) / TTextMeasurer::PixelsPerMm,
                            1e-3);
            }
        }
    }
}

// Each case breaks one text into a given width and compares the resulting lines. The tight widths
// are measured from the text itself, not written as numbers, so the expected breaks do not hang on
// the exact metrics of the installed font.
TEST(TextMeasuring, LinesBreakAtSpacesAndWordHyphensAndLongWordsAnywhere)
{
    const QFont font = TTextMeasurer::MakeFont(QStringLiteral("Arial"), 10, false, false, false);
    // The lambda is called on the spot, so this is the width of "Ленина" in millimetres. A line of
    // w + 0.01 holds that word and nothing more.
    const double w = [&](const char *s) { return TTextMeasurer::TextWidth(font, QString::fromUtf8(s)); }("Ленина");
    struct Case {
        const char *text;
        double width;
        double indent;
        std::vector<const char *> lines;
    };
    // The extra 0.01 mm keeps rounding from pushing out text that should just fit. Some widths end
    // inside a figure on purpose: "досрочно 15 00" leaves room for part of "15 000,00", so a plain
    // break at spaces would leave "15" on the first line. In the indent case the text needs 1 mm
    // more than its own width but gets 0.01 mm more, so it must break.
    const std::vector<Case> cases = {
        {"ул. Ленина", 100, 0, {"ул. Ленина"}},
        {"ул. Ленина", w + 0.01, 0, {"ул.", "Ленина"}},
        {"ул.   Ленина   ", w + 0.01, 0, {"ул.", "Ленина"}}, // spaces at a break vanish
        {"Ростов-на-Дону",
         TTextMeasurer::TextWidth(font, QStringLiteral("Ростов-на-")) + 0.01,
         0,
         {"Ростов-на-", "Дону"}},
        {"ЛенинаЛенина", w + 0.01, 0, {"Ленина", "Ленина"}}, // a word longer than the line
        {"ул. Ленина",
         TTextMeasurer::TextWidth(font, QStringLiteral("ул. Ленина")) + 0.01,
         1,
         {"ул.", "Ленина"}}, // the indent
        {"а\nб", 100, 0, {"а", "б"}},
        // A contract number stays whole and with its sign: the line breaks before "№".
        {"договору № 25-60/1 от",
         TTextMeasurer::TextWidth(font, QStringLiteral("договору № 25-")) + 0.01,
         0,
         {"договору", "№ 25-60/1 от"}},
        // Neither a figure in groups nor a date is split: the line breaks before them.
        {"досрочно 15 000,00 руб.",
         TTextMeasurer::TextWidth(font, QStringLiteral("досрочно 15 00")) + 0.01,
         0,
         {"досрочно", "15 000,00 руб."}},
        {"пени 1 005 354,74",
         TTextMeasurer::TextWidth(font, QStringLiteral("1 005 354,74")) + 0.01,
         0,
         {"пени", "1 005 354,74"}},
        {"от 21 октября 2026 г. принято",
         TTextMeasurer::TextWidth(font, QStringLiteral("от 21 октября 2026")) + 0.01,
         0,
         {"от", "21 октября 2026 г.", "принято"}},
        {"сумма 15 руб. 20 коп.",
         TTextMeasurer::TextWidth(font, QStringLiteral("сумма 15 руб.")) + 0.01,
         0,
         {"сумма 15 руб.", "20 коп."}}, // words between figures still break
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QList<TTextMeasurer::Line> lines =
            TTextMeasurer::BreakLines(font, QString::fromUtf8(c.text), c.width, c.indent, true);
        QStringList got, want;
        for (const auto &l : lines) {
            got << l.text;
            // The line's offset counts towards the limit, so an indented line has to end at the
            // same right edge as the others; 1e-9 absorbs floating-point rounding.
            EXPECT_LE(l.x + l.width, c.width + 1e-9);
        }
        for (const char *l : c.lines) {
            want << QString::fromUtf8(l);
        }
        // Joined with "|", which no sample contains, the lists differ when a break is misplaced
        // and also when there is a line too many or too few.
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
    }
}

// Exports a small report and reads the PDF back three ways: pdftotext for the characters, pdffonts
// for the embedded font, pdftoppm for the drawn page.
TEST(PdfFile, PopplerReadsTheTextDrawsTheBoxesAndTheImage)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "poppler's tools are the Linux build's reference reader; the same writer is read there";
#endif
    QTemporaryDir dir;
    // Pure blue occurs nowhere else in this report, so finding it on the rendered page proves that
    // the picture was drawn.
    QImage logo(20, 10, QImage::Format_ARGB32);
    logo.fill(QColor(0, 0, 255));
    ASSERT_TRUE(logo.save(dir.filePath(QStringLiteral("logo.png"))));
    QFile f(dir.filePath(QStringLiteral("t.frf")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(
        SmallPage(
            QStringLiteral(
                "<band type=\"masterData\" height=\"12\">"
                "<text width=\"60\" height=\"8\" frame=\"all\" font=\"Arial\" size=\"10\">Заёмщик [N]: AVATAR</text>"
                "<text x=\"62\" width=\"18\" height=\"8\" fill=\"#00ff00\" underline=\"true\">Итого</text></band>"
                "<band type=\"summary\" height=\"20\"><image width=\"20\" height=\"10\" file=\"logo.png\"/></band>"))
            .toUtf8());
    // Closing flushes the buffered bytes; the report opens the file by name and must find all of
    // it.
    f.close();
    // The report is given only the address of the data, so the source is declared first and
    // outlives it.
    TListDataSource data({QStringLiteral("N")});
    for (int n = 1; n <= 8; ++n) {
        data.AddRow({TValue::Integer(n)});
    }
    TReport report;
    report.Load(f.fileName());
    report.SetDataSource(&data);
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    report.ExportPdf(pdf);
    // Eight rows of 12 mm need 96 mm, but the page has 80: six rows (72 mm) stay on the first
    // page, two (24 mm) go to the second, and the 20 mm summary fits below them.
    ASSERT_EQ(report.Prepared().PageCount(), 2);

    // The final "-" sends the text to standard output, where RunTool picks it up. Finding the
    // Cyrillic words needs the PDF to map its glyphs back to characters, not just to draw them.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    for (int n = 1; n <= 8; ++n) {
        EXPECT_TRUE(text.contains(QStringLiteral("Заёмщик %1: AVATAR").arg(n))) << text.toStdString();
    }
    const QString fonts = RunTool(QStringLiteral("pdffonts"), {pdf});
    // The "+" follows the tag that a PDF puts before the name of a subset font. The template asks
    // for Arial, and Liberation Sans is the face expected in its place.
    EXPECT_TRUE(fonts.contains(QStringLiteral("+LiberationSans-Regular"))) << fonts.toStdString();
    // The three "yes" are the tool's columns for embedded, subset and has a Unicode map. The match
    // includes the column spacing.
    EXPECT_TRUE(fonts.contains(QStringLiteral("CID TrueType      Identity-H       yes yes yes")))
        << fonts.toStdString();

    // At 25.4 dpi one pixel is one millimetre of the page.
    const QString prefix = dir.filePath(QStringLiteral("page"));
    // The tool adds "-1.png" and "-2.png" to the prefix. Its result is not looked at here, since a
    // failed run shows below as images that are null.
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("25.4"), QStringLiteral("-png"), pdf, prefix});
    const QImage first(prefix + QStringLiteral("-1.png")), last(prefix + QStringLiteral("-2.png"));
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(last.isNull());
    EXPECT_NEAR(first.width(), 100, 1);
    EXPECT_NEAR(first.height(), 100, 1);
    // The filled cell of the first row (x 72–90, y 10–18) and the frame's left edge at x 10.
    const QColor fill = first.pixelColor(80, 13);
    EXPECT_TRUE(fill.green() > 240 && fill.red() < 16 && fill.blue() < 16) << fill.name().toStdString();
    // A thin line blends with the white around it at this resolution, so it only has to be darker
    // than middle grey.
    EXPECT_LT(first.pixelColor(10, 14).lightness(), 128);
    // The picture in the summary on the second page.
    bool blue = false;
    // The whole page is searched, up to the first hit, so this checks that the picture is there
    // and not where. Low red rules out white paper, which is high in blue too.
    for (int y = 0; y < last.height() && !blue; ++y) {
        for (int x = 0; x < last.width() && !blue; ++x) {
            blue = last.pixelColor(x, y).blue() > 240 && last.pixelColor(x, y).red() < 16;
        }
    }
    EXPECT_TRUE(blue);
}
