// What a spreadsheet gives the import: a workbook read a piece at a time as it is unpacked (the
// same rows whatever the pieces), and every limit refused with its Russian message before it can
// take the memory a bomb asks for; a CSV read the same way in either encoding.

#include "SheetReader.h"
#include "ZipWriter.h"

#include "Exceptions.h"
#include "Win1251.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvan;
using namespace quorvan::test;

namespace {

QByteArray inlineCell(const char *ref, const QString &text)
{
    return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>";
}

class SheetReaderTest : public ::testing::Test {
protected:
    // A workbook of the sheet's rows and, when given, the shared texts.
    QString workbook(const QByteArray &rows, const QByteArray &shared = QByteArray())
    {
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++made));
        ZipWriter zip(path);
        zip.Add(QStringLiteral("xl/worksheets/sheet1.xml"), SheetXml(rows));
        if (!shared.isEmpty()) {
            zip.Add(QStringLiteral("xl/sharedStrings.xml"),
                    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + shared + "</sst>");
        }
        zip.Finish();
        return path;
    }
    QString refusal(const QString &path, const TSheetLimits &limits)
    {
        try {
            TSheetReader::Read(path, limits);
        } catch (const Exception &e) {
            return e.message();
        }
        return QString();
    }
    QTemporaryDir dir;
    int made = 0;
};

// Thousands of rows, far more than one unpacked piece: every cell where it stands, the shared
// and the inline texts alike, Cyrillic split across the pieces included.
TEST_F(SheetReaderTest, AWorkbookReadInPiecesGivesEveryCell)
{
    QByteArray rows, shared;
    const int count = 20000;
    for (int r = 1; r <= count; ++r) {
        const QByteArray n = QByteArray::number(r);
        shared += "<si><t>Общий текст " + n + "</t></si>";
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r - 1) + "</v></c>"
                + inlineCell(("C" + n).constData(), QStringLiteral("Строка №%1 с текстом подлиннее").arg(r))
                + "<c r=\"D" + n + "\"><v>" + n + ".5</v></c><c r=\"F" + n + "\" s=\"0\"/></row>";
    }
    // A last row whose cells come out of their order, one of them twice.
    const QByteArray last = QByteArray::number(count + 1);
    rows += "<row r=\"" + last + "\">" + inlineCell(("C" + last).constData(), QStringLiteral("в"))
            + inlineCell(("A" + last).constData(), QStringLiteral("а"))
            + inlineCell(("C" + last).constData(), QStringLiteral("В")) + "</row>";
    const TSheetRows read = TSheetReader::Read(workbook(rows, shared));
    ASSERT_EQ(read.size(), size_t(count + 1));
    EXPECT_EQ(read[size_t(count)], (QStringList{QStringLiteral("а"), QString(), QStringLiteral("В")}));
    for (int r : {0, 1, 4567, count - 1}) {
        SCOPED_TRACE(r);
        // The empty cell at F ends nothing: a row stops at its last filled cell.
        EXPECT_EQ(read[size_t(r)], (QStringList{QStringLiteral("Общий текст %1").arg(r + 1), QString(),
                                                QStringLiteral("Строка №%1 с текстом подлиннее").arg(r + 1),
                                                QStringLiteral("%1.5").arg(r + 1)}));
    }
}

// Each limit past by one, on a small workbook with small limits: refused, the limit named.
TEST_F(SheetReaderTest, EachLimitIsRefusedNamingIt)
{
    const auto cells = [](int rowCount, int perRow) {
        QByteArray rows;
        for (int r = 1; r <= rowCount; ++r) {
            rows += "<row r=\"" + QByteArray::number(r) + "\">";
            for (int c = 0; c < perRow; ++c) {
                const char ref[] = {char('A' + c), 0};
                rows += inlineCell((QByteArray(ref) + QByteArray::number(r)).constData(), QStringLiteral("т"));
            }
            rows += "</row>";
        }
        return rows;
    };
    TSheetLimits small;
    small.Rows = 10;
    small.Columns = 5;
    small.Cells = 30;
    small.SharedStrings = 3;
    const struct {
        const char *what;
        QString path;
        TSheetLimits limits;
        const char *told;
    } cases[] = {
        {"rows", workbook(cells(11, 1)), small, "В таблице больше 10 строк"},
        {"a column", workbook(inlineCell("F1", QStringLiteral("т"))), small,
         "В строке 1 таблицы заполнен столбец дальше 5-го (E)"},
        {"cells", workbook(cells(7, 5)), small, "В таблице больше 30 ячеек"},
        {"shared texts", workbook(cells(1, 1), "<si><t>1</t></si><si><t>2</t></si><si><t>3</t></si><si><t>4</t></si>"),
         small, "В книге больше 3 общих текстов"},
        {"the sheet unpacked", workbook(cells(10, 5)),
         [] {
             TSheetLimits l;
             l.SheetBytes = 1024;
             return l;
         }(),
         "Лист книги занимает в распакованном виде больше 0 МБ"},
        {"the shared texts unpacked", workbook(cells(1, 1), QByteArray(4096, ' ')),
         [] {
             TSheetLimits l;
             l.SharedStringsBytes = 1024;
             return l;
         }(),
         "Общие тексты книги (sharedStrings) занимают в распакованном виде больше 0 МБ"},
        {"one endless gap", workbook(cells(1, 1) + QByteArray(1 << 20, ' ') + cells(1, 1)),
         [] {
             TSheetLimits l;
             l.TokenBytes = 300000;
             return l;
         }(),
         "В книге есть текст или пропуск длиннее 0 МБ"},
        {"characters, a shared text standing in many cells",
         workbook("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>",
                  "<si><t>" + QByteArray(600, 'x') + "</t></si>"),
         [] {
             TSheetLimits l;
             l.TextChars = 1000;
             return l;
         }(),
         "В таблице больше 0 млн знаков текста"},
        {"the file", workbook(cells(10, 5)),
         [] {
             TSheetLimits l;
             l.FileBytes = 100;
             return l;
         }(),
         "больше 0 МБ: такой файл не загружается"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(refusal(c.path, c.limits).contains(QString::fromUtf8(c.told)))
            << refusal(c.path, c.limits).toStdString();
    }
    // At the limits themselves the workbook reads.
    EXPECT_EQ(TSheetReader::Read(workbook(cells(6, 5)), small).size(), 6u);
    // A cell reference past the last column Excel has, or a broken part, is a damaged workbook.
    EXPECT_EQ(refusal(workbook(inlineCell("XFE1", QStringLiteral("т"))), TSheetLimits()),
              QStringLiteral("Файл .xlsx повреждён или не является книгой Excel."));
    EXPECT_EQ(refusal(workbook("<row r=\"1\"><c r=\"A1\"><v>1</v></c>"), TSheetLimits()),
              QStringLiteral("Файл .xlsx повреждён или не является книгой Excel."));
}

// A CSV past a megabyte is decoded a piece at a time: a Cyrillic letter cut by a piece's end, a
// quoted field over the pieces and either encoding give the same rows.
TEST_F(SheetReaderTest, ACsvReadInPiecesGivesTheSameRowsInEitherEncoding)
{
    QString text = QStringLiteral("Фамилия;Имя\r\n");
    const int count = 40000;
    for (int r = 0; r < count; ++r) {
        text += QStringLiteral("Иванов%1;\"Иван;\r\nИванович\"\r\n").arg(r);
    }
    for (const QByteArray &bytes : {text.toUtf8(), Win1251::encode(text)}) {
        ASSERT_GT(bytes.size(), 1 << 20);
        const TSheetRows rows = TSheetReader::ParseCsv(bytes);
        ASSERT_EQ(rows.size(), size_t(count + 1));
        EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Фамилия"), QStringLiteral("Имя")}));
        for (int r : {0, 12345, count - 1}) {
            EXPECT_EQ(rows[size_t(r + 1)],
                      (QStringList{QStringLiteral("Иванов%1").arg(r), QStringLiteral("Иван;\r\nИванович")}));
        }
    }
    TSheetLimits small;
    small.Rows = 100;
    EXPECT_THROW(TSheetReader::ParseCsv(text.toUtf8(), small), Exception);
}

} // namespace
