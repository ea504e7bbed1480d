/*
 * Feeds the report code templates and pictures it cannot use and checks the exact Russian text the
 * user gets. A fault in the template itself ends in an EReportError, which for a bad value names
 * the file and the line. A picture that cannot be used only adds a warning to the prepared report.
 * Templates for the value checks are parsed from memory, while the checks on kinds of file work on
 * real files, folders, links and pipes in a temporary folder.
 */
#include "EReportError.h"
#include "Report.h"
#include "ReportFixtures.h"
#include "TemplateReader.h"

#include "NamedPipe.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace report;

namespace {

// Turns both outcomes into text, so one comparison covers them: a template that loads by mistake
// shows as "<loaded>" in the failure.
QString LoadError(const QString &path)
{
    try {
        TTemplateReader::Load(path);
    } catch (const EReportError &e) {
        return e.Message();
    }
    return QStringLiteral("<loaded>");
}

// A file name is shown as it is, whatever it holds: it is never read as a pattern of the message.
TEST(UnusualTemplates, ANameWithPercentSignsIsShownAsItIs)
{
    const QString xml =
        SmallPage(QStringLiteral("<band type=\"summary\" height=\"20\">\n<text size=\"0\">x</text>\n</band>"));
    try {
        // "%1" and "%2" are also the places QString::arg fills. If the name went into the message
        // before the other values, the line number or the size would land inside the name.
        TTemplateReader::Parse(xml.toUtf8(), QStringLiteral("bad%2name%1.frf"));
        ADD_FAILURE() << "loaded";
    } catch (const EReportError &e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("Шаблон отчёта «bad%2name%1.frf», строка 4: размер шрифта должен быть больше нуля (0)."));
    }
}

// Sizes the drawing cannot honour are refused where the author wrote them: the message names the line.
TEST(UnusualTemplates, SizesThatCannotBeDrawnAreRefusedWithTheirLine)
{
    // The message column holds only what follows the file name; the common beginning is added in
    // the comparison.
    const struct {
        const char *name;
        const char *object;
        const char *message;
    } cases[] = {
        {"negative text width", R"(<text width="-5">x</text>)",
         "строка 4: «width» у «text» не может быть отрицательной (-5)."},
        {"negative rectangle height", R"(<rect height="-0.5"/>)",
         "строка 4: «height» у «rect» не может быть отрицательной (-0.5)."},
        {"negative image width", R"(<image width="-20" file="a.png"/>)",
         "строка 4: «width» у «image» не может быть отрицательной (-20)."},
        {"font size zero", R"(<text size="0">x</text>)", "строка 4: размер шрифта должен быть больше нуля (0)."},
        {"negative font size", R"(<text size="-3">x</text>)", "строка 4: размер шрифта должен быть больше нуля (-3)."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString xml = SmallPage(
            QStringLiteral("<band type=\"summary\" height=\"20\">\n%1\n</band>").arg(QString::fromUtf8(c.object)));
        try {
            TTemplateReader::Parse(xml.toUtf8(), QStringLiteral("Акт.frf"));
            ADD_FAILURE() << "loaded";
        } catch (const EReportError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Шаблон отчёта «Акт.frf», ") + QString::fromUtf8(c.message));
        }
    }
    const QString band = SmallPage(QStringLiteral("<band type=\"summary\" height=\"-1\"/>"));
    try {
        TTemplateReader::Parse(band.toUtf8(), QStringLiteral("Акт.frf"));
        ADD_FAILURE() << "loaded a band of negative height";
    } catch (const EReportError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Шаблон отчёта «Акт.frf», строка 3: «height» у «band» не может быть "
                                              "отрицательной (-1)."));
    }
}

// Opening a named pipe for reading waits until someone opens it for writing, so a reader that did
// not check the kind of file first would hang here instead of failing.
TEST(UnusualTemplates, ATemplateThatIsNoRegularFileIsRefusedWithoutBlocking)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.frf"));
    ASSERT_EQ(quorvan::test::MakeNamedPipe(pipe), 0);
    const QString folder = dir.filePath(QStringLiteral("folder.frf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString &path : {pipe, folder}) {
        EXPECT_EQ(
            LoadError(path),
            QStringLiteral("«%1» — не обычный файл (папка, канал или устройство), это не шаблон отчёта.").arg(path));
    }
}

// Each image that is no plain picture lying in the template's folder is left out with a warning
// that says why; the report itself is still made.
TEST(UnusualTemplates, ImagesOtherThanAPictureInTheFolderAreRefusedWithTheReason)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a link made by Qt on Windows is a shortcut file, which no file read follows";
#endif
    QTemporaryDir dir;
    const QString reports = dir.filePath(QStringLiteral("Reports"));
    ASSERT_TRUE(QDir().mkdir(reports));
    QImage picture(600, 600, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("outside.png"))));
    ASSERT_TRUE(picture.save(reports + QStringLiteral("/big.png")));
    // The 20 × 10 corner takes about 800 bytes at four bytes a pixel, far below the limit set
    // further down, so this picture loads while big.png does not.
    ASSERT_TRUE(picture.copy(0, 0, 20, 10).save(reports + QStringLiteral("/logo.png")));
    // The two links differ only in where they lead: this one leaves the template's folder and is
    // refused, alias.png stays inside and is shown. The target here is also too large, yet the
    // expected warning is about the link.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("outside.png")), reports + QStringLiteral("/escape.png")));
    ASSERT_TRUE(QFile::link(reports + QStringLiteral("/logo.png"), reports + QStringLiteral("/alias.png")));
    ASSERT_EQ(quorvan::test::MakeNamedPipe(reports + QStringLiteral("/pipe.png")), 0);

    // A 600 × 600 picture decodes to about 1.4 MB: over a 1 MB limit, as a huge scan is over the usual one.
    const int savedLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(1);
    const struct {
        const char *file;
        const char *warning; // empty: the image is shown
    } cases[] = {
        {"logo.png", ""},
        {"alias.png", ""},
        {"escape.png", "Рисунок «escape.png» — ссылка на файл вне папки шаблона, он не загружен."},
        {"pipe.png", "Рисунок «pipe.png» — не обычный файл (папка, канал или устройство), он не загружен."},
        {"big.png", "Рисунок «big.png» слишком велик (600 × 600 точек), он не загружен. Уменьшите его."},
        {"absent.png", "Рисунок «absent.png» не найден рядом с шаблоном."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // The same template file is written anew for each case, and each case gets a new TReport,
        // so no warning can carry over from the one before.
        QFile f(reports + QStringLiteral("/t.frf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(SmallPage(QStringLiteral("<band type=\"summary\" height=\"20\"><image width=\"20\" height=\"10\" "
                                         "file=\"%1\"/></band>")
                              .arg(QString::fromUtf8(c.file)))
                    .toUtf8());
        f.close();
        TReport report;
        report.Load(f.fileName());
        const TPreparedReport &r = report.Prepare();
        // The whole list is compared: a shown picture must leave no warning at all, and a refused
        // one exactly its own.
        const QStringList expected = *c.warning ? QStringList{QString::fromUtf8(c.warning)} : QStringList{};
        EXPECT_EQ(r.warnings, expected);
    }
    QImageReader::setAllocationLimit(savedLimit);
}

} // namespace
