/*
 * Follows program settings through a run: a value is read from the ini file when first asked for,
 * held in memory, and written back when the program exits. The composer works out the file's path
 * from APPDATA, which the fixture points into a temporary folder. Most tests prepare the file as
 * raw bytes, ask for or set a value, call exitProgram and compare the bytes that are left. The
 * last test checks the folder that the start-up controller gives to the settings and the history
 * file.
 */
#include "SettingsManager.h"
#include "DataAccessFacade.h"
#include "HistoryManager.h"
#include "StartUpController.h"
#include "Win1251.h"

#include "NamedPipe.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvan::test {
namespace {

const QString Section = QStringLiteral("DataSourceConnectionString");
const QString Key = QStringLiteral("ConnectionString");

// An absent file gives "<missing>", which keeps it apart from an empty one. Opening a named pipe
// here would block, so callers check the kind of file first where one may stand.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the missing folders and writes the bytes untouched, so a test controls the encoding and
// each line end. A failed assertion here leaves only this function; the test itself goes on.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A manager whose composer is the program's own, with APPDATA pointing into a temporary folder.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The environment belongs to the whole process, so the old value is kept for TearDown to
        // put back.
        savedAppData = qgetenv("APPDATA");
        qputenv("APPDATA", QFile::encodeName(dir.path()));
        composer.CompanyName = QStringLiteral("Tarnwick");
        composer.ProductName = QStringLiteral("Quorvan");
        composer.Version = QStringLiteral("1.0");
        composer.JustFileName = QStringLiteral("Settings.ini");
        manager = std::make_unique<TSimpleSettingsManager>();
        manager->SetFileNameComposer(&composer);
        // The path the composer is expected to build: APPDATA, then company, product, version and
        // file name.
        iniPath = dir.path() + QStringLiteral("/Tarnwick/Quorvan/1.0/Settings.ini");
    }
    void TearDown() override
    {
        // The manager goes while APPDATA still points into the temporary folder, so nothing it
        // does on the way out can reach the user's real settings. After exitProgram it is already
        // null and this does nothing.
        manager.reset();
        qputenv("APPDATA", savedAppData);
    }
    // What exit does: the composer goes first, then the manager writes.
    void exitProgram()
    {
        // The manager was given the composer by address and is told here that it is going. After
        // exitProgram the manager is null, so a test may only look at files or make a new manager.
        manager->FileNameComposerRemoved(&composer);
        manager.reset();
    }

    QTemporaryDir dir;
    QByteArray savedAppData;
    TApplicationDataFileNameComposer composer;
    std::unique_ptr<TSimpleSettingsManager> manager;
    QString iniPath;
};

// With no file yet, the setting starts from the default given in the call, and the file with its
// folders appears only at exit.
TEST_F(SettingsTest, FirstRunWritesTheSetPathInWindows1251AtExit)
{
    ISetting *setting = manager->GetSetting(Section, Key, QString());
    EXPECT_EQ(setting->GetValue(), QString());
    EXPECT_FALSE(QFile::exists(iniPath)) << "nothing is written before exit";
    // "№" has a place in Windows-1251 like the Cyrillic letters, so this path can be written
    // without loss.
    const QString path = QStringLiteral("/data/Офис/Кредиты №1.s3db");
    manager->SetSettingValue(Section, Key, path);
    EXPECT_EQ(manager->GetSettingsFolder(), dir.path() + QStringLiteral("/Tarnwick/Quorvan/1.0/"));
    exitProgram();
    EXPECT_EQ(readBytes(iniPath), "[DataSourceConnectionString]\r\nConnectionString=" + Win1251::encode(path) + "\r\n");

    // And the next run reads it back.
    TSimpleSettingsManager next;
    // This manager has nothing in memory, so the path can only come from the file just written.
    next.SetFileNameComposer(&composer);
    EXPECT_EQ(next.GetSetting(Section, Key, QString())->GetValue(), path);
    next.FileNameComposerRemoved(&composer);
}

// Asking for a setting that the file lacks is enough to have it written with its default, even if
// nobody sets it.
TEST_F(SettingsTest, FirstRunWithoutChangeStillWritesTheEmptyKey)
{
    manager->GetSetting(Section, Key, QString());
    exitProgram();
    EXPECT_EQ(readBytes(iniPath), "[DataSourceConnectionString]\r\nConnectionString=\r\n");
}

TEST_F(SettingsTest, RewritesTheKeyInPlaceAndKeepsEveryOtherByte)
{
    // The same key also stands under [Other], where it must not be touched. The line ends are
    // mixed on purpose: a writer that split the file and joined it again with one kind of end
    // would change bytes it has no business with.
    const QByteArray before = "; \xcd\xe0\xf1\xf2\xf0\xee\xe9\xea\xe8 \xee\xf4\xe8\xf1\xe0\n" // comment in 1251
                              "[Other]\n"
                              "ConnectionString=other section\n"
                              "\n"
                              "[datasourceconnectionstring]\r\n"
                              "Extra = keep  me \r\n"
                              "connectionstring = C:\\old.s3db\r\n"
                              "Tail=1\r\n"
                              "[Last]\rA=B"; // lone CR and no final line end
    writeBytes(iniPath, before);
    // The spaces around "=" are not part of the value, and the default is ignored because the file
    // has the key.
    EXPECT_EQ(manager->GetSetting(Section, Key, QStringLiteral("default"))->GetValue(), QStringLiteral("C:\\old.s3db"))
        << "section and key are found whatever their letter case";
    manager->SetSettingValue(Section, Key, QStringLiteral("D:\\Базы\\new.s3db"));
    exitProgram();
    QByteArray expected = before;
    // Only this line changes: the key takes the spelling used in the call, the spaces around "="
    // go, and its CR LF stays. The four escaped bytes are "Базы" in Windows-1251. The replacement
    // is case-sensitive, so the key under [Other] is not hit.
    expected.replace("connectionstring = C:\\old.s3db", "ConnectionString=D:\\\xc1\xe0\xe7\xfb\\new.s3db");
    EXPECT_EQ(readBytes(iniPath), expected);
}

TEST_F(SettingsTest, AddsAMissingKeyToItsSectionAndAMissingSectionAtTheEnd)
{
    // The new key goes after the last entry of its section, before the empty line. The file ends
    // without a line end, so "q=2" must first be given one, or the new section would run into it.
    writeBytes(iniPath, "[DataSourceConnectionString]\r\nOther=1\r\n\r\n[Z]\r\nq=2");
    manager->SetSettingValue(Section, Key, QStringLiteral("a.db"));
    manager->SetSettingValue(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("v"));
    exitProgram();
    EXPECT_EQ(readBytes(iniPath), "[DataSourceConnectionString]\r\nOther=1\r\nConnectionString=a.db\r\n\r\n"
                                  "[Z]\r\nq=2\r\n\r\n[New]\r\nK=v\r\n");
}

TEST_F(SettingsTest, AValueReadAndNotChangedIsNotWrittenAgain)
{
    writeBytes(iniPath, "[DataSourceConnectionString]\r\nConnectionString=x.db\r\n");
    manager->GetSetting(Section, Key, QString());
    manager->SetSettingValue(Section, Key, QStringLiteral("x.db")); // the same value
    // With the file gone, any write at exit would bring it back, so its absence afterwards proves
    // that nothing was written.
    QFile::remove(iniPath);
    exitProgram();
    EXPECT_FALSE(QFile::exists(iniPath)) << "an unchanged setting must not be rewritten";
}

TEST_F(SettingsTest, EqualValueRaisesNoEventAndKeepsModified)
{
    writeBytes(iniPath, "[DataSourceConnectionString]\r\nConnectionString=x.db\r\n");
    // GetSetting hands out the ISetting interface; the Modified flag is reached through TSetting.
    auto *setting = dynamic_cast<TSetting *>(manager->GetSetting(Section, Key, QString()));
    ASSERT_NE(setting, nullptr);
    int events = 0;
    manager->Settings().OnSettingChange = [&](TSettingsList *, TSetting *) { ++events; };
    setting->SetValue(QStringLiteral("x.db"));
    EXPECT_FALSE(setting->Modified);
    EXPECT_EQ(events, 0);
    // The first real change: it sets Modified and raises the single event counted.
    setting->SetValue(QStringLiteral("y.db"));
    EXPECT_TRUE(setting->Modified);
    EXPECT_EQ(events, 1);
}

TEST_F(SettingsTest, MemoryLookupIsCaseSensitiveWhileTheFileLookupIsNot)
{
    writeBytes(iniPath, "[DataSourceConnectionString]\r\nConnectionString=x.db\r\n");
    ISetting *first = manager->GetSetting(Section, Key, QString());
    // With the file gone, a second read could only give the empty default, so getting the same
    // object with "x.db" shows that memory was asked first.
    QFile::remove(iniPath);
    EXPECT_EQ(manager->GetSetting(Section, Key, QString()), first) << "found in memory, the file is not read again";
    EXPECT_EQ(first->GetValue(), QStringLiteral("x.db"));

    writeBytes(iniPath, "[DataSourceConnectionString]\r\nConnectionString=x.db\r\n");
    // The upper-case section does not match the entry in memory, so the file is read, where case
    // does not matter. The result is a second setting with the same value, hence the count of 2.
    ISetting *other = manager->GetSetting(Section.toUpper(), Key, QString());
    EXPECT_NE(other, first);
    EXPECT_EQ(other->GetValue(), QStringLiteral("x.db"));
    EXPECT_EQ(manager->Settings().Count(), 2);
}

TEST_F(SettingsTest, MissingFoldersAreCreatedAtExit)
{
    // APPDATA changes after the manager got its composer, and the file still lands in the new
    // place: the path is worked out when it is needed, not when the composer is set.
    qputenv("APPDATA", QFile::encodeName(dir.path() + QStringLiteral("/deep/er")));
    manager->SetSettingValue(Section, Key, QStringLiteral("a.db"));
    exitProgram();
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/deep/er/Tarnwick/Quorvan/1.0/Settings.ini")));
}

TEST_F(SettingsTest, AValueOutsideTheCodePageKeepsTheOldValueInsteadOfQuestionMarks)
{
    writeBytes(iniPath, "[DataSourceConnectionString]\r\nConnectionString=old.db\r\n");
    // The Chinese characters have no place in Windows-1251. Written anyway they would turn into
    // question marks, a path that leads nowhere, so the line in the file stays as it was.
    manager->SetSettingValue(Section, Key, QStringLiteral("/data/数据.db"));
    exitProgram();
    EXPECT_EQ(readBytes(iniPath), "[DataSourceConnectionString]\r\nConnectionString=old.db\r\n");
}

TEST_F(SettingsTest, ASaveThatCannotWriteIsIgnoredAndLeavesNoTemporaryFile)
{
    // The settings folder is taken by a file: nothing can be written, and nothing may fail.
    writeBytes(dir.path() + QStringLiteral("/Tarnwick/Quorvan/1.0"), "not a folder");
    manager->SetSettingValue(Section, Key, QStringLiteral("a.db"));
    EXPECT_NO_THROW(exitProgram());
    // The blocking file must be the only one left in the parent folder.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/Tarnwick/Quorvan")).entryList(QDir::Files),
              QStringList{QStringLiteral("1.0")});
}

// The settings file never ends up with less than it had, and what is no regular file is neither
// read (a pipe would block) nor replaced.
TEST_F(SettingsTest, ASettingsFileIsNeverLeftWithLessThanItHad)
{
    const QString outside = QStringLiteral("/data/数据.db");
    const QByteArray kept = "; office PC\r\n[About]\r\nMakerSite=https://example.ru\r\n\r\n"
                            "[DataSourceConnectionString]\r\nConnectionString=old.db\r\n";
    const QString problem = QStringLiteral("Файл настроек не прочитан и не будет записан:\r\n«%1» — не обычный файл "
                                           "(папка, канал или устройство), программа его не открывает.\r\nУкажите "
                                           "обычный файл.");
    // Each case puts something at the settings path, then gives the value to set, what must be
    // there after exit and whether a problem is reported. The value read at start is empty unless
    // the case names one. On a first run a value that cannot be encoded leaves no file at all, not
    // one with an empty key.
    const struct {
        const char *name;
        std::function<void()> make;
        QString value;
        QByteArray after; // the file's bytes after exit
        bool reportsProblem;
        QString before = QString(); // the value read at start
    } cases[] = {
        {"first run, a path outside the code page", [] {}, outside, "<missing>", false},
        {"other lines and an old value", [&] { writeBytes(iniPath, kept); }, outside, kept, false,
         QStringLiteral("old.db")},
        {"a named pipe",
         [&] {
             // Making a pipe does not create the folders above it, so they come first.
             QDir().mkpath(QFileInfo(iniPath).absolutePath());
             ASSERT_EQ(quorvan::test::MakeNamedPipe(iniPath), 0);
         },
         QStringLiteral("a.db"), quorvan::test::kNamedPipeState, true},
        {"a folder", [&] { QDir().mkpath(iniPath); }, QStringLiteral("a.db"), "<folder>", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        // exitProgram leaves no manager behind, and settings held in memory would hide the next
        // case's file, so each case starts its own. It is made after the file is in place, as in a
        // real start.
        manager = std::make_unique<TSimpleSettingsManager>();
        manager->SetFileNameComposer(&composer);
        EXPECT_EQ(manager->GetSetting(Section, Key, QString())->GetValue(), c.before);
        // The problem is asked for after GetSetting, once the manager has tried to read the file.
        EXPECT_EQ(manager->FileProblem(),
                  c.reportsProblem ? problem.arg(QDir::toNativeSeparators(iniPath)) : QString());
        manager->SetSettingValue(Section, Key, c.value);
        exitProgram();
        const QFileInfo info(iniPath);
        // A folder is told first, then an absent or regular file is read, which gives "<missing>"
        // or its bytes. What remains is the pipe, which is named without being opened, since
        // opening it would block.
        const QByteArray after = info.isDir()                      ? QByteArray("<folder>")
                                 : !info.exists() || info.isFile() ? readBytes(iniPath)
                                                                   : QByteArray("<pipe>");
        EXPECT_EQ(after, c.after);
        // Clears the path for the next case: remove takes a file or a pipe but not a folder, which
        // the second call deletes with its contents.
        QFile::remove(iniPath);
        QDir(iniPath).removeRecursively();
    }
}

TEST(FileNameComposerTest, WithoutAppDataTheUsersConfigFolderIsUsed)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows always sets APPDATA; the per-user configuration folder stands in for it elsewhere";
#endif
    QTemporaryDir dir;
    // Both variables are changed below for the whole process, so their values are kept and put
    // back at the end.
    const QByteArray appData = qgetenv("APPDATA"), xdg = qgetenv("XDG_CONFIG_HOME");
    // An empty APPDATA counts as not set. Qt then takes the user's configuration folder from
    // XDG_CONFIG_HOME, which points into the temporary folder, so the test does not depend on the
    // real home folder.
    qputenv("APPDATA", QByteArray());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    TDataAccessFacade facade;
    THistoryManager history;
    TSimpleSettingsManager settings;
    // The controller works on the three objects above, so they are declared before it and outlive
    // it.
    TStartUpController controller(facade, settings, history);
    EXPECT_EQ(controller.FileNameComposer()->GetFileName(),
              dir.path() + QStringLiteral("/Tarnwick/Quorvan/1.0/Settings.ini"));
    EXPECT_EQ(controller.HistoryFileName(), dir.path() + QStringLiteral("/Tarnwick/Quorvan/1.0/DBHistory.txt"))
        << "both per-user files share one folder";
    // The same controller follows the change at its next call, so APPDATA is read each time the
    // name is asked for and wins over the configuration folder once it is set.
    qputenv("APPDATA", QFile::encodeName(dir.path() + QStringLiteral("/roaming")));
    EXPECT_EQ(controller.FileNameComposer()->GetFileName(),
              dir.path() + QStringLiteral("/roaming/Tarnwick/Quorvan/1.0/Settings.ini"));
    qputenv("APPDATA", appData);
    qputenv("XDG_CONFIG_HOME", xdg);
}

} // namespace
} // namespace quorvan::test
