/*
 * Checks the list of recent paths, both in memory and as a text file. The items run from the
 * oldest to the newest: Add puts a path at the end, and loading replaces the list. The fixture
 * gives each test an empty manager, a path in a temporary folder and a record of every Changed
 * signal, so a test can check when the list is announced as well as what it holds. Loading reports
 * an unusable file by its returned text, while saving throws.
 */
#include "HistoryManager.h"
#include "Exceptions.h"
#include "Win1251.h"

#include "NamedPipe.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvan::test {
namespace {

// Both ends are included: paths(2, 9) is the eight entries from "/db/2.s3db" to "/db/9.s3db".
QStringList paths(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i) {
        list << QStringLiteral("/db/%1.s3db").arg(i);
    }
    return list;
}

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("DBHistory.txt"));
        // The connection has no receiver object, so it lasts as long as the history itself. Every
        // signal adds a copy of the whole list to seen.
        QObject::connect(&history, &THistoryManager::Changed, [this](const QStringList &list) { seen.append(list); });
    }
    // Replaces the file with exactly these bytes, so the test chooses the encoding and the line
    // ends. The file closes on return and is complete for the next load.
    void writeFile(const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString file;
    THistoryManager history;
    QList<QStringList> seen;
};

TEST_F(HistoryTest, AddingAKnownPathInAnyCaseMovesItToTheNewestPlaceWithTheNewSpelling)
{
    for (const QString &p :
         {QStringLiteral("/db/А.s3db"), QStringLiteral("/db/b.s3db"), QStringLiteral("/db/c.s3db")}) {
        history.Add(p);
    }
    // The path differs in case in its Latin and its Cyrillic letters, so a comparison that folds
    // only ASCII would leave four entries instead of three.
    history.Add(QStringLiteral("/DB/а.S3DB"));
    EXPECT_EQ(history.Items(),
              (QStringList{QStringLiteral("/db/b.s3db"), QStringLiteral("/db/c.s3db"), QStringLiteral("/DB/а.S3DB")}));
    EXPECT_EQ(seen.size(), 4) << "every Add signals the change";
    EXPECT_EQ(seen.last(), history.Items());
}

TEST_F(HistoryTest, TheListKeepsTheEightNewest)
{
    for (const QString &p : paths(1, 9)) {
        history.Add(p);
    }
    // Nine paths go in and the list holds eight, so "/db/1.s3db", the oldest, is gone.
    EXPECT_EQ(history.Items(), paths(2, 9));
}

// The limit is applied by Add, not by loading. Ten loaded entries and one new make eleven; the
// three oldest go, which leaves 4 to 10 and the new path.
TEST_F(HistoryTest, ALongerFileIsLoadedWholeAndTheNextAddTrimsTheOldest)
{
    writeFile(paths(1, 10).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
    history.LoadFromFile(file);
    EXPECT_EQ(history.Items(), paths(1, 10));
    history.Add(QStringLiteral("/db/new.s3db"));
    EXPECT_EQ(history.Items(), paths(4, 10) << QStringLiteral("/db/new.s3db"));
}

TEST_F(HistoryTest, EveryLineEndCountsAndEmptyLinesBecomeEntries)
{
    // CR LF, a lone CR and a lone LF each end one line, and the last line needs no end. The empty
    // line stays as an empty entry, so there are five.
    writeFile("a\r\n\r\nb\rc\nd");
    history.LoadFromFile(file);
    EXPECT_EQ(history.Items(), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c"),
                                            QStringLiteral("d")}));
    // A file of no bytes gives no entries, not one empty entry.
    writeFile("");
    history.LoadFromFile(file);
    EXPECT_EQ(history.Count(), 0);
}

TEST_F(HistoryTest, AMissingFileKeepsTheListButStillRaisesTheEvent)
{
    history.Add(QStringLiteral("/db/a.s3db"));
    // Drops the signal raised by Add, so the one counted below comes from the load.
    seen.clear();
    history.LoadFromFile(dir.filePath(QStringLiteral("absent.txt")));
    EXPECT_EQ(history.Items(), QStringList{QStringLiteral("/db/a.s3db")});
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(HistoryTest, SavesWindows1251WithCrLfAndReadsItBack)
{
    const QStringList list{QStringLiteral("C:\\Офис\\Кредиты.s3db"), QString(), QStringLiteral("/home/ёж/б.db")};
    for (const QString &p : list) {
        history.Add(p);
    }
    seen.clear();
    // The folders a and b do not exist yet; saving has to create them.
    const QString nested = dir.filePath(QStringLiteral("a/b/DBHistory.txt"));
    history.SaveToFile(nested);
    EXPECT_TRUE(seen.isEmpty()) << "saving raises no event";
    QFile f(nested);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The empty entry is written as an empty line: the first CR LF ends the first path and the
    // second ends the empty one.
    EXPECT_EQ(f.readAll(), Win1251::encode(list[0]) + "\r\n\r\n" + Win1251::encode(list[2]) + "\r\n");

    THistoryManager again;
    again.LoadFromFile(nested);
    EXPECT_EQ(again.Items(), list);
}

TEST_F(HistoryTest, AFileThatCannotBeCreatedIsAnErrorWithARussianMessage)
{
    writeFile("x");
    history.Add(QStringLiteral("a"));
    try {
        // No path can exist below a regular file, so this fails even for a user whom permissions
        // would not stop.
        history.SaveToFile(file + QStringLiteral("/DBHistory.txt")); // its folder is a file
        FAIL() << "expected an error";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Не удалось создать файл"))) << e.what();
    }
}

TEST_F(HistoryTest, UnusableHistoryFilesAreToldOrCutDown)
{
    const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
    ASSERT_EQ(quorvan::test::MakeNamedPipe(pipe), 0);
    const QString notRegular = QStringLiteral("«%1» — не обычный файл (папка, канал или устройство), программа его не "
                                              "открывает.\r\nУкажите обычный файл.")
                                   .arg(QDir::toNativeSeparators(pipe));
    history.Add(QStringLiteral("/db/before.s3db"));
    EXPECT_EQ(history.LoadFromFile(pipe), notRegular) << "a pipe is not read: it would block";
    // Unlike an absent file, which leaves the list alone, a pipe empties it.
    EXPECT_EQ(history.Items(), QStringList());
    try {
        history.SaveToFile(pipe);
        ADD_FAILURE() << "wrote over a pipe";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), notRegular);
    }

    // A damaged file with one line of 20 MB: that line is left out, the paths around it stay.
    QByteArray bytes = "/db/1.s3db\r\n" + QByteArray(20 * 1024 * 1024, 'x') + "\r\n/db/2.s3db\r\n"
                       + QByteArray(THistoryManager::MaxEntryLength, 'y');
    // The last line has exactly MaxEntryLength characters and is kept, so the limit itself is
    // still allowed.
    writeFile(bytes);
    // An overlong line is dropped without a word: the returned text is empty, as for a sound file.
    EXPECT_EQ(history.LoadFromFile(file), QString());
    EXPECT_EQ(history.Items(), (QStringList{QStringLiteral("/db/1.s3db"), QStringLiteral("/db/2.s3db"),
                                            QString(THistoryManager::MaxEntryLength, u'y')}));
}

TEST_F(HistoryTest, AnIndexOutsideTheListIsAnError)
{
    history.Add(QStringLiteral("a"));
    EXPECT_EQ(history.GetItem(0), QStringLiteral("a"));
    // With one entry only index 0 is valid, so 1 is already outside.
    EXPECT_THROW(history.GetItem(1), Exception);
    EXPECT_THROW(history.GetItem(-1), Exception);
}

} // namespace
} // namespace quorvan::test
