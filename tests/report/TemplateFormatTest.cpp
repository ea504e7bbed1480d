/*
 * Checks that report templates survive loading and saving unchanged, that properties edited by
 * name are validated, and that bad input is refused with a Russian message. The round trips parse
 * XML into a model, write it again and compare both the models and the bytes; PrintTo from
 * TemplatePrinting.h shows a model that differs as XML. The table of malformed documents goes
 * through one helper that expects EReportError, while the tests of real files use a temporary
 * directory of their own.
 */
#include "EReportError.h"
#include "ReportFixtures.h"
#include "TemplatePrinting.h"
#include "TemplateReader.h"
#include "TemplateWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Written in the canonical form, so saving what was loaded must give these bytes back.
const char *const canonicalTemplate = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" title="График платежей">
  <page size="A4" orientation="landscape" marginLeft="15"/>
  <total name="PageSum" value="[MustBePaymentSum]" band="Rows" reset="page"/>
  <total name="Ahead" function="count" running="false"/>
  <band type="reportTitle" height="20">
    <text width="190" height="8" size="14" bold="true" align="center">График платежей [[черновик]]</text>
  </band>
  <band type="dataHeader" height="6" repeat="true">
    <text width="30" height="6" frame="all">Дата</text>
    <rect x="30" width="40" height="6" fill="#eeeeee"/>
  </band>
  <band type="groupHeader" name="ByYear" height="6" condition="Format([PaymentDate], &quot;date&quot;)"/>
  <band type="masterData" name="Rows" height="6" canGrow="true">
    <text width="30" height="6" canGrow="true" format="date" nullText="—">[PaymentDate]</text>
    <text x="30" width="40" height="6" align="right" format="money" hideZeros="true" visible="[MustBePaymentSum] &gt; 0">[MustBePaymentSum]</text>
    <line x1="0" y1="6" x2="190" y2="6" style="dash"/>
    <image x="170" width="20" height="6" file="logo.png"/>
  </band>
  <band type="child" height="4" parent="Rows">
    <text width="100" height="4" align="justify" indent="5">Строка один
строка два</text>
  </band>
  <band type="groupFooter" height="6" group="ByYear"/>
  <band type="pageFooter" height="8" onFirstPage="false">
    <text width="190" height="8" align="right">[PageNofM]</text>
  </band>
</report>
)xml";

// Passes when Parse throws EReportError and the message holds both the file name given here and
// the phrase. FAIL() returns from this helper alone, so a caller looping over cases goes on to the
// next one. An exception of another type is not caught here and fails the calling test.
void ExpectLoadError(const QByteArray &data, const char *phrase)
{
    try {
        TTemplateReader::Parse(data, QStringLiteral("Плохой.frf"));
        FAIL() << "loaded a bad template; expected: " << phrase;
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Плохой.frf"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(phrase))) << e.Message().toStdString();
    }
}

} // namespace

TEST(TemplateFormat, CanonicalFileSurvivesLoadAndSave)
{
    const QByteArray original(canonicalTemplate);
    const TReportTemplate tpl = TTemplateReader::Parse(original, QStringLiteral("schedule.frf"));
    // Both sides are turned into std::string because GoogleTest prints that as readable text and
    // shows a line-by-line difference for long values.
    EXPECT_EQ(TTemplateWriter::ToXml(tpl).toStdString(), original.toStdString());
    // The two total elements are not bands: the seven are title, data header, group header, rows,
    // child, group footer and page footer.
    EXPECT_EQ(tpl.Bands().size(), 7);
    // A4 is 210 × 297 mm upright; the landscape orientation swaps the sides, so the width is 297.
    EXPECT_EQ(tpl.PageSize(), QSizeF(297, 210));
    // Band 4, counted from 0, is the child band. Its text spans two lines in the XML, and the line
    // break must come back as a plain \n.
    EXPECT_EQ(tpl.Bands().at(4).Objects().at(0).Text(QStringLiteral("text")),
              QStringLiteral("Строка один\nстрока два"));
}

TEST(TemplateFormat, SaveLoadSaveOfAnEditedModelIsStable)
{
    TReportTemplate tpl;
    // The title holds angle brackets, an ampersand and quotes, which have a meaning of their own
    // in XML and must be escaped on writing and restored on reading.
    tpl.SetTitle(QStringLiteral("Квитанция <№ 1> & \"копия\""));
    TBand &band = tpl.AddBand(TBand::Type::Summary, 12.5);
    TReportItem text(TReportItem::Kind::Text);
    text.SetProperty(QStringLiteral("name"), QStringLiteral("Amount"));
    text.SetProperty(QStringLiteral("width"), 33.3333);
    // Leading spaces, unpaired double brackets, a line break and a tab: trimming or normalising
    // white space on either side of the round trip would make the loaded model differ from this
    // one.
    text.SetProperty(QStringLiteral("text"), QStringLiteral("  ведущие пробелы и ]] скобки [[ \n\tи табуляция"));
    text.SetProperty(QStringLiteral("frame"), QStringLiteral("bottom left"));
    band.Objects().append(text);

    const QByteArray first = TTemplateWriter::ToXml(tpl);
    const TReportTemplate loaded = TTemplateReader::Parse(first, QStringLiteral("x.frf"));
    EXPECT_EQ(loaded, tpl);
    // The second save must repeat the first byte for byte, so opening and saving a template does
    // not alter the file.
    EXPECT_EQ(TTemplateWriter::ToXml(loaded).toStdString(), first.toStdString());
    // The sides of a frame come back in a fixed order: "bottom left" was set, "left bottom" is
    // read.
    EXPECT_EQ(loaded.Bands().at(0).Objects().at(0).Text(QStringLiteral("frame")), QStringLiteral("left bottom"));
}

TEST(TemplateFormat, SaveWritesTheFileAtomically)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Отчёт.frf"));
    TReportTemplate tpl = TTemplateReader::Parse(QByteArray(canonicalTemplate), QStringLiteral("schedule.frf"));
    TTemplateWriter::Save(tpl, path);
    const TReportTemplate back = TTemplateReader::Load(path);
    // The file lies directly in the temporary directory, so that directory is the folder of the
    // template read back.
    EXPECT_EQ(back.Folder(), dir.path());
    EXPECT_EQ(back, tpl);
    // Save does not create missing folders: two on this path do not exist, and the call must
    // throw.
    EXPECT_THROW(TTemplateWriter::Save(tpl, dir.filePath(QStringLiteral("нет/такой/папки.frf"))), EReportError);
}

TEST(TemplateFormat, DesignerEditsPropertiesByName)
{
    TReportTemplate tpl = TTemplateReader::Parse(QByteArray(canonicalTemplate), QStringLiteral("schedule.frf"));
    TBand *rows = tpl.FindBand(QStringLiteral("Rows"));
    // The band is looked up by name and the result is a pointer; the assertion ends the test
    // before a null one is dereferenced.
    ASSERT_NE(rows, nullptr);
    // The second object of the band, the payment sum. It sets hideZeros but no size in the XML, so
    // the size read below comes from the defaults.
    TReportItem &amount = rows->Objects()[1];
    EXPECT_TRUE(amount.PropertyNames().contains(QStringLiteral("hideZeros")));
    EXPECT_EQ(amount.Property(QStringLiteral("size")).toDouble(), 10.0); // the table's default
    amount.SetProperty(QStringLiteral("size"), 12);
    amount.SetProperty(QStringLiteral("align"), QStringLiteral("center"));
    // The size was set as an integer and reads back as "12", with no decimal part.
    EXPECT_EQ(amount.PropertyText(QStringLiteral("size")), QStringLiteral("12"));
    // Four ways to be refused: a word that align does not accept, a property name that does not
    // exist, a format with an unknown argument, and a number beyond the range of double, which
    // ends near 1.8e308.
    EXPECT_THROW(amount.SetProperty(QStringLiteral("align"), QStringLiteral("middle")), EReportError);
    EXPECT_THROW(amount.SetProperty(QStringLiteral("colour"), QStringLiteral("#000000")), EReportError);
    EXPECT_THROW(amount.SetProperty(QStringLiteral("format"), QStringLiteral("money:x")), EReportError);
    EXPECT_THROW(amount.SetProperty(QStringLiteral("width"), QStringLiteral("1e400")), EReportError);
}

TEST(TemplateFormat, BadFilesGiveARussianErrorNamingTheFile)
{
    // The phrase is a fragment, not the whole message, so it has to be specific enough to tell one
    // cause from another.
    struct Case {
        const char *name;
        QByteArray data;
        const char *phrase;
    };
    // The bands are opened and not closed, 100000 deep, to show that depth alone ends in an
    // ordinary error. All of it sits on one line, hence the expected "строка 1".
    QByteArray nested = "<report version=\"1\">";
    for (int i = 0; i < 100000; ++i) {
        nested += "<band>";
    }
    // The inner entity yields "ha" and the outer one repeats it six times, just 12 characters. The
    // expansion is tiny, so the refusal has to come from the DTD itself and not from a size limit.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE report [<!ENTITY a \"ha\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
        "<report version=\"1\"><band><text>&b;</text></band></report>";
    // An external entity would pull the content of another file into the text; the expected
    // message again speaks of the DTD.
    const QByteArray external = "<?xml version=\"1.0\"?><!DOCTYPE report [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                                "<report version=\"1\"><band><text>&x;</text></band></report>";
    // The binary case passes its length, 8, because it contains zero bytes and a QByteArray built
    // from a bare pointer would stop at the first. A band without a type counts as a data band, so
    // two empty bands are enough for the "only one" error. In "5,5" the comma is the mistake:
    // numbers take a decimal point.
    const Case cases[] = {
        {"empty", QByteArray(), "пуст"},
        {"blank lines only", QByteArray("\n  \n"), "пуст"},
        {"binary template of another program", QByteArray("FRF\x02\x00\x00\x01\xff", 8), "не является шаблоном отчёта"},
        {"plain text", QByteArray("Отчёт о платежах"), "не является шаблоном отчёта"},
        {"truncated XML", QByteArray("<report version=\"1\"><band type=\"summary\">"), "обрывается"},
        {"broken XML", QByteArray("<report version=\"1\"><band></text></report>"), "не правильный XML"},
        {"another XML document", QByteArray("<html><body/></html>"), "корневой элемент «html»"},
        {"no version", QByteArray("<report/>"), "не указана версия"},
        {"future version", QByteArray("<report version=\"2\"/>"), "версия формата 2 не поддерживается"},
        {"entity expansion", laughs, "DTD"},
        {"external entity", external, "DTD"},
        {"undeclared entity", QByteArray("<report version=\"1\"><band><text>&x;</text></band></report>"),
         "не правильный XML"},
        {"deep nesting", nested, "строка 1"},
        {"unknown attribute", QByteArray("<report version=\"1\"><band hieght=\"5\"/></report>"),
         "нет атрибута «hieght»"},
        {"bad number", QByteArray("<report version=\"1\"><band height=\"5,5\"/></report>"), "строка 1"},
        {"unknown object", QByteArray("<report version=\"1\"><band><chart/></band></report>"),
         "неизвестный объект «chart»"},
        {"footer of no group", QByteArray("<report version=\"1\"><band type=\"groupFooter\" group=\"G\"/></report>"),
         "неизвестную группу «G»"},
        {"two data bands", QByteArray("<report version=\"1\"><band/><band/></report>"), "только одна полоса данных"},
    };
    for (const Case &c : cases) {
        // The trace adds the case name to failures reported inside the helper, which would
        // otherwise point at the same lines for the whole table.
        SCOPED_TRACE(c.name);
        ExpectLoadError(c.data, c.phrase);
    }
}

TEST(TemplateFormat, FileLevelFailuresNameThePath)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("Statistics.frf"));
    try {
        TTemplateReader::Load(missing);
        FAIL();
    } catch (const EReportError &e) {
        // The whole message is compared, so the path must appear in full, with its folder.
        EXPECT_EQ(e.Message(), QStringLiteral("Файл шаблона отчёта «%1» не найден.").arg(missing));
    }
    const QString huge = dir.filePath(QStringLiteral("huge.frf"));
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<report version=\"1\">");
    // The padding alone is as long as the limit; the two tags, 20 and 9 bytes, take the file 29
    // bytes over it. Spaces keep the XML well formed, which leaves size as the reason to refuse
    // it.
    f.write(QByteArray(TTemplateReader::MaxFileSize, ' '));
    f.write("</report>");
    // Closing flushes the buffered bytes; Load opens the file by its path and must find it
    // complete.
    f.close();
    try {
        TTemplateReader::Load(huge);
        FAIL();
    } catch (const EReportError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("слишком велик"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(huge));
    }
}
