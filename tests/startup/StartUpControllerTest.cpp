/*
 * Checks how the program finds, opens and refuses its database, at start and from the menu, and
 * what the user is shown on the way. A typical case lays out a database and a settings file in a
 * temporary folder, queues the expected dialogs, questions and errors on the scripted user, then
 * calls ConnectToDataBase. The program's parts are built on first use and dropped by exitProgram,
 * so one test can play several runs over the same settings file. Results are read from the
 * facade's connection, the history list and its signal, and the settings file after an exit. The
 * DBConnectorTest cases work on connectors directly, without those parts.
 */
#include "ConnectionTarget.h"
#include "ScriptedUserInterface.h"
#include "ServerDatabase.h"

#include "DataAccessFacade.h"
#include "HistoryManager.h"
#include "SchemaScript.h"
#include "SettingsManager.h"
#include "StartUpController.h"
#include "Win1251.h"

#include "NamedPipe.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvan::test {
namespace {

const QString RetryQuestion =
    QStringLiteral("При подключении к базе данных возникла ошибка.\r\nНастроить подключение снова?");
const QString NoVersionQuestion =
    QStringLiteral("Не найдена информация о типе и версии базы данных.\r\n\r\nНастроить подключение снова?");

const QString BusyQuestion = QStringLiteral("База данных занята: другая рабочая станция или программа сейчас "
                                            "записывает в неё.\r\n\r\nПовторить попытку?");

QString notRegularFile(const QString &path)
{
    // The path is shown with the platform's own separators, so the expected text differs between
    // Windows and other systems although the tests build paths with forward slashes.
    return QStringLiteral("«%1» — не обычный файл (папка, канал или устройство), программа его не открывает.\r\n"
                          "Укажите обычный файл.")
        .arg(QDir::toNativeSeparators(path));
}

QString mismatchQuestion(const QString &found)
{
    // Only the found version varies. The required one is fixed text and has to agree with the
    // TDBVersionObject(2, 0, 0, 0, 3) used elsewhere in these tests; raising the program's version
    // means changing both.
    return QStringLiteral("Найдена база данных:\r\n  ") + found
           + QStringLiteral(".\r\nА для корректной работы системы необходима база данных:\r\n"
                            "  Тип: «2» Версия: «0.0.0.3».\r\n\r\nНастроить подключение снова?");
}

// The program's long-lived parts, freed in the program's order.
struct StartUpParts {
    TDataAccessFacade facade;
    THistoryManager history;
    TSimpleSettingsManager settings;
    // Declared last because it is built from the three parts above. Members are destroyed in
    // reverse order, so the controller goes before anything it was given.
    TStartUpController startUp{facade, settings, history};
};

// The start-up side on a temporary APPDATA, with the user played by a script.
class StartUpTest : public ::testing::Test {
protected:
    // Builds the parts on the first call, by which time SetUp has already redirected APPDATA.
    // After exitProgram the next call builds a fresh set, which is how a test plays a restart.
    StartUpParts &parts()
    {
        if (!m_parts) {
            m_parts = std::make_unique<StartUpParts>();
            m_parts->startUp.SetUserInterface(&user);
            // The history is a fresh object after each restart, so the signal has to be connected
            // here and not once in SetUp.
            QObject::connect(&m_parts->history, &THistoryManager::Changed,
                             [this](const QStringList &list) { menu = list; });
        }
        return *m_parts;
    }
    TStartUpController &StartUpController() { return parts().startUp; }
    TSimpleSettingsManager &SettingsManager() { return parts().settings; }
    THistoryManager &HistoryManager() { return parts().history; }
    TDataAccessFacade &DataAccessFacade() { return parts().facade; }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedAppData = qgetenv("APPDATA");
        // Must come before the first call of parts(), or the program would work on the real user's
        // settings. The folder is only named here, not created, so a test starts without a
        // settings file.
        qputenv("APPDATA", QFile::encodeName(dir.filePath(QStringLiteral("appdata"))));
        iniPath = dir.filePath(QStringLiteral("appdata/Tarnwick/Quorvan/1.0/Settings.ini"));
    }
    // The order matters: the parts are destroyed while APPDATA still points into the temporary
    // folder, so whatever they store on the way out lands there and not in the user's own profile.
    void TearDown() override
    {
        user.verifyDone();
        exitProgram();
        qputenv("APPDATA", savedAppData);
    }
    // Plays the end of the program by destroying its parts. Calling it again without a restart
    // does nothing, so a test may exit by itself before TearDown does.
    void exitProgram() { m_parts.reset(); }

    QString newDatabase(const QString &name)
    {
        const QString path = dir.filePath(name);
        CreateEmptyDatabase(path);
        return path;
    }
    // Changes a database behind the program's back over a connection of its own, closed on return.
    // Without the create flag a mistyped path throws instead of leaving a new empty file. Several
    // statements may be given at once, separated by semicolons.
    void exec(const QString &path, const char *sql)
    {
        SQLite::Database db(path.toUtf8().toStdString(), SQLite::OPEN_READWRITE);
        db.exec(sql);
    }
    // Writes the settings file as an earlier run would have left it, replacing any former content.
    // The folder is made first because SetUp only names it. A failed ASSERT leaves this helper
    // only, not the calling test.
    void storeSetting(const QString &path)
    {
        QDir().mkpath(QFileInfo(iniPath).absolutePath());
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DataSourceConnectionString]\r\nConnectionString=" + Win1251::encode(path) + "\r\n");
    }
    // Ends the program before reading, so the answer is what survives the exit. Any later use of
    // the controller, facade or history in the same test therefore belongs to a new run.
    QString storedSettingAfterExit()
    {
        exitProgram();
        QFile f(iniPath);
        if (!f.open(QIODevice::ReadOnly)) {
            return QStringLiteral("<no file>");
        }
        const QString text = Win1251::decode(f.readAll());
        // Everything after the first equals sign is the value, so the helper relies on
        // ConnectionString being the only key. Later equals signs, as in a server's connection
        // text, stay part of the value.
        const qsizetype eq = text.indexOf(u'=');
        return text.mid(eq + 1).trimmed();
    }
    // Which file the facade really works on now.
    QString connectedFile()
    {
        TDataAccessFacade &facade = DataAccessFacade();
        if (!facade.Connection.IsOpen()) {
            return QStringLiteral("<closed>");
        }
        IDBVersionPtr found;
        // Reading the version makes the connection do real work, so a name left over from a failed
        // attempt would not pass for a connected file. A mismatch is recorded, but the name is
        // still returned.
        EXPECT_TRUE(facade.VerifyDBVersion(std::make_shared<TDBVersionObject>(2, 0, 0, 0, 3), found));
        return facade.Connection.FileName();
    }

    QTemporaryDir dir;
    QByteArray savedAppData;
    QString iniPath;
    ScriptedUserInterface user;
    // The list last sent by the history's signal. It is not cleared by exitProgram, so after a
    // restart it holds the earlier run's list until the signal comes again.
    QStringList menu;
    // Null while the program is not running. Declared after the folder and the scripted user, so
    // it is destroyed before both.
    std::unique_ptr<StartUpParts> m_parts;
};

// No dialog or question is queued, since a good stored path has to connect silently. The Cyrillic
// file name also takes the path through the Windows-1251 encoding of the settings file and back.
TEST_F(StartUpTest, StoredValidPathConnectsWithoutAnyWindow)
{
    const QString db = newDatabase(QStringLiteral("Офис.s3db"));
    storeSetting(db);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(connectedFile(), db);
    EXPECT_EQ(HistoryManager().Items(), QStringList{db});
    EXPECT_EQ(menu, QStringList{db}) << "the history menu is rebuilt through the list's change signal";
    EXPECT_EQ(SettingsManager().GetSettingsFolder(), dir.filePath(QStringLiteral("appdata/Tarnwick/Quorvan/1.0/")));
    EXPECT_EQ(storedSettingAfterExit(), db);
}

// With no settings file the dialog comes at once, without the question that a stored but unusable
// path raises first.
TEST_F(StartUpTest, FirstStartShowsTheDialogAndStoresTheChosenFile)
{
    const QString db = newDatabase(QStringLiteral("office.s3db"));
    user.expectDialog(true, db);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(connectedFile(), db);
    EXPECT_EQ(storedSettingAfterExit(), db);
}

// At start there is no earlier database to fall back on, so a cancelled dialog leads to the retry
// question, and No ends the attempt with false and nothing connected or remembered.
TEST_F(StartUpTest, FirstStartCancelledAndNoEndsWithFalse)
{
    user.expectDialog(false);
    user.expectQuestion(RetryQuestion, false);
    EXPECT_FALSE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(connectedFile(), QStringLiteral("<closed>"));
    EXPECT_TRUE(HistoryManager().Items().isEmpty());
}

// A stored path that no longer leads to a file is an error the user hears about, so here the
// question precedes the dialog.
TEST_F(StartUpTest, DeletedStoredFileAsksFirstThenTheDialogFindsAnother)
{
    storeSetting(dir.filePath(QStringLiteral("gone.s3db")));
    const QString db = newDatabase(QStringLiteral("office.s3db"));
    user.expectQuestion(RetryQuestion, true);
    user.expectDialog(true, db);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(connectedFile(), db);
    EXPECT_EQ(storedSettingAfterExit(), db);
}

// A stored path of blanks alone counts as no path, and the dialog opens as on a first start. A
// blank after a real path must not be trimmed away, because it can be part of a file name.
TEST_F(StartUpTest, BlankStoredPathShowsTheDialogButATrailingBlankIsKept)
{
    const QString db = newDatabase(QStringLiteral("office.s3db"));
    storeSetting(QStringLiteral("   "));
    user.expectDialog(true, db);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(connectedFile(), db);

    // The first run ends before the settings file is rewritten below, so nothing it stores on exit
    // can replace the new text.
    exitProgram();
    StartUpController().SetUserInterface(&user);
    // A blank after the path (written here with quotes, which the INI reader drops) names another file.
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[DataSourceConnectionString]\r\nConnectionString=\"" + QFile::encodeName(db) + " \"\r\n");
    f.close();
#ifdef Q_OS_WIN
    // Windows itself drops trailing blanks from a file name: there the same file opens.
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
#else
    // Elsewhere the name with its trailing blank matches no file, so the outcome is that of a
    // deleted one: the question, then false on No.
    user.expectQuestion(RetryQuestion, false);
    EXPECT_FALSE(StartUpController().ConnectToDataBase(cmStart, QString()));
#endif
}

TEST_F(StartUpTest, OlderVersionShowsBothVersionsAndNoEndsWithFalse)
{
    const QString db = newDatabase(QStringLiteral("old.s3db"));
    exec(db, "UPDATE TarnwickVersion SET BuildVersion = 2");
    storeSetting(db);
    user.expectQuestion(mismatchQuestion(QStringLiteral("Тип: «2» Версия: «0.0.0.2»")), false);
    EXPECT_FALSE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(storedSettingAfterExit(), db) << "a refused file does not replace the stored one";
}

// Yes to the mismatch question leads to the dialog, and the attempt goes on with the file chosen
// there. Only the type and the first number are changed, so the old file shows as type 3, version
// 9.0.0.3.
TEST_F(StartUpTest, WrongVersionYesOpensTheDialogForAnotherFile)
{
    const QString old = newDatabase(QStringLiteral("old.s3db"));
    exec(old, "UPDATE TarnwickVersion SET DBType = 3, MajorVersion = 9");
    const QString good = newDatabase(QStringLiteral("good.s3db"));
    storeSetting(old);
    user.expectQuestion(mismatchQuestion(QStringLiteral("Тип: «3» Версия: «9.0.0.3»")), true);
    user.expectDialog(true, good);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(connectedFile(), good);
    // The newest entry is last. The refused file is remembered too, since it did open before its
    // version was found wrong, while the stored setting holds only the accepted one.
    EXPECT_EQ(HistoryManager().Items(), (QStringList{old, good})) << "every file that opened is remembered";
    EXPECT_EQ(storedSettingAfterExit(), good);
}

// Three different causes must end in the same question: content that is no database, a database
// lacking the table, and a table lacking its row.
TEST_F(StartUpTest, FilesWithoutAVersionRecordAskTheNoVersionQuestion)
{
    struct Case {
        const char *name;
        std::function<QString()> make;
    };
    const std::vector<Case> cases{
        {"junk text file",
         [&] {
             const QString p = dir.filePath(QStringLiteral("notes.s3db"));
             QFile f(p);
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             // A database file starts with a fixed header, which these bytes lack. The engine can
             // therefore report it only once it reads the content, not from the name or the size.
             f.write(QByteArray(4096, 'x'));
             return p;
         }},
        {"database without the table",
         [&] {
             const QString p = newDatabase(QStringLiteral("notable.s3db"));
             exec(p, "DROP TABLE TarnwickVersion");
             return p;
         }},
        {"empty version table",
         [&] {
             const QString p = newDatabase(QStringLiteral("norow.s3db"));
             exec(p, "DELETE FROM TarnwickVersion");
             return p;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = c.make();
        storeSetting(file);
        user.expectQuestion(NoVersionQuestion, false);
        EXPECT_FALSE(StartUpController().ConnectToDataBase(cmStart, QString()));
        // Checked inside the loop, so a question that was never asked is reported under its own
        // case's name.
        user.verifyDone();
        exitProgram();
        // This already builds the next run's parts, before the next case writes its settings file.
        // The cases therefore rely on the stored path being read when connecting, not when the
        // parts are created.
        StartUpController().SetUserInterface(&user);
    }
}

TEST_F(StartUpTest, AVersionWithoutTypeShowsADash)
{
    const QString db = newDatabase(QStringLiteral("office.s3db"));
    exec(db, "ALTER TABLE TarnwickVersion RENAME TO Old; CREATE TABLE TarnwickVersion (MajorVersion INTEGER, "
             "MinorVersion INTEGER, ReleaseVersion INTEGER, BuildVersion INTEGER); "
             "INSERT INTO TarnwickVersion VALUES (0, 0, 0, 3)");
    TFacadeDBConnection connection(DataAccessFacade().Connection);
    connection.SetDatabaseFileName(db);
    user.expectQuestion(mismatchQuestion(QStringLiteral("Тип: «-» Версия: «0.0.0.3»")), false);
    // Connect is called directly, so its own answer is seen: false on a refusal. ConnectToDataBase
    // with cmFile would answer true as long as an earlier database is still open.
    EXPECT_FALSE(StartUpController().Connect(cmFile, &connection, &DataAccessFacade(),
                                             std::make_shared<TDBVersionObject>(2, 0, 0, 0, 3), nullptr, nullptr));
    user.verifyDone();
}

// No version gives an empty text. A negative number stands for a missing part and becomes a dash,
// while zero is a real value: type -1 with 1, 10, -1, 0 reads «-» and «1.10.-.0».
TEST_F(StartUpTest, VersionDescriptions)
{
    EXPECT_EQ(TSimpleStartupController::DescribeVersion(nullptr), QString());
    EXPECT_EQ(TSimpleStartupController::DescribeVersion(std::make_shared<TDBVersionObject>(-1, 1, 10, -1, 0)),
              QStringLiteral("Тип: «-» Версия: «1.10.-.0»"));
}

// The exception is thrown from inside the dialog. It must not leave ConnectToDataBase: it becomes
// a message with text and class name, and the attempt ends with false, without the retry question.
TEST_F(StartUpTest, AnErrorDuringTheAttemptIsShownWithItsClassName)
{
    user.expectDialog(false, QString(), [] { throw EDatabaseError(QStringLiteral("Диск недоступен")); });
    user.expectError(QStringLiteral("Возникла ошибка: \r\n«Диск недоступен» (EDatabaseError)"));
    EXPECT_FALSE(StartUpController().ConnectToDataBase(cmStart, QString()));
}

// Each kind of file that cannot serve as the database, stored as the path at start, and what the
// user is shown for it.
TEST_F(StartUpTest, UnusableDatabaseFilesAreToldApart)
{
    // Kept outside the table so that the first case can take the lock while preparing its file and
    // the loop can release it after the check.
    std::unique_ptr<SQLite::Database> writer; // another workstation, inside its write transaction
    // make prepares the file and returns its path, and script queues what the user is to see for
    // it. The loop calls both before connecting.
    const struct {
        const char *name;
        std::function<QString()> make;
        std::function<void()> script;
    } cases[] = {
        {"locked by another writer",
         [&] {
             const QString p = newDatabase(QStringLiteral("busy.s3db"));
             writer = std::make_unique<SQLite::Database>(p.toUtf8().toStdString(), SQLite::OPEN_READWRITE);
             // An exclusive transaction keeps other connections from reading as well as writing,
             // so even the version cannot be read.
             writer->exec("BEGIN EXCLUSIVE");
             return p;
         },
         [&] { user.expectQuestion(BusyQuestion, false); }},
        {"a named pipe",
         [&] {
             const QString p = dir.filePath(QStringLiteral("pipe.s3db"));
             // Opening a pipe with nobody at the other end can block, so its kind has to be found
             // out before any attempt to open it.
             EXPECT_EQ(quorvan::test::MakeNamedPipe(p), 0);
             return p;
         },
         [&] {
             user.expectError(notRegularFile(dir.filePath(QStringLiteral("pipe.s3db"))));
             user.expectQuestion(RetryQuestion, false);
         }},
        {"a folder",
         [&] {
             const QString p = dir.filePath(QStringLiteral("folder.s3db"));
             QDir().mkdir(p);
             return p;
         },
         [&] {
             user.expectError(notRegularFile(dir.filePath(QStringLiteral("folder.s3db"))));
             user.expectQuestion(RetryQuestion, false);
         }},
        {"a path longer than the system takes",
         [&] {
             QString p = dir.path();
             // Each added name has 35 characters, 65 bytes in UTF-8, which is fine on its own;
             // only the total is too long. At 5000 characters or more it passes both limits used
             // below. Nothing is created on disk.
             while (p.size() < 5000) {
                 p += QStringLiteral("/папка_с_длинным_именем_для_проверки");
             }
             return p + QStringLiteral("/office.s3db");
         },
         [&] {
             // Repeats the steps of make exactly, because the message quotes the length of the
             // whole path, file name included.
             QString p = dir.path();
             while (p.size() < 5000) {
                 p += QStringLiteral("/папка_с_длинным_именем_для_проверки");
             }
             p += QStringLiteral("/office.s3db");
#ifdef Q_OS_WIN
             const int systemLimit = 259; // MAX_PATH less the closing null
#else
             const int systemLimit = 4095; // PATH_MAX less the closing null
#endif
             user.expectError(QStringLiteral("Путь к файлу слишком длинный (%1 символов; система допускает не больше "
                                             "%2). Укажите файл с более коротким путём.")
                                  .arg(p.size())
                                  .arg(systemLimit));
             user.expectQuestion(RetryQuestion, false);
         }},
#ifndef Q_OS_WIN
        // (Windows' own limit of 260 characters comes first there: the case above.)
        {"a database whose whole path passes the engine's limit, though no name is too long",
         [&] {
             QString folder = dir.path();
             // The aim is a path of exactly 507 bytes. "/office.s3db" takes 12, leaving 495 for
             // the folder. Each step adds 11 bytes and the loop stops between 475 and 485, which
             // leaves room for one last name.
             while (folder.toUtf8().size() < 507 - 12 - 20) {
                 folder += QStringLiteral("/папка");
             }
             // Fills the folder up to 495 bytes. If the loop stopped at 480, 507 - 12 - 1 - 480
             // gives 14 letters, and 480 + 1 + 14 + 12 is 507. Bytes are counted, not characters,
             // since a Cyrillic letter takes two.
             folder += u'/' + QString(507 - 12 - 1 - int(folder.toUtf8().size()), u'f');
             QDir().mkpath(folder);
             const QString p = folder + QStringLiteral("/office.s3db");
             EXPECT_EQ(p.toUtf8().size(), 507);
             // Created under a short path and copied into place, because the engine cannot be
             // asked to create a database at a path beyond its own limit.
             EXPECT_TRUE(QFile::copy(newDatabase(QStringLiteral("short.s3db")), p));
             return p;
         },
         [&] {
             user.expectError(QStringLiteral("Путь к файлу слишком длинный (507 байт в полной записи; база данных "
                                             "допускает не больше 504). Укажите файл с более коротким путём."));
             user.expectQuestion(RetryQuestion, false);
         }},
#endif
        {"a file without the version",
         [&] {
             const QString p = newDatabase(QStringLiteral("noversion.s3db"));
             exec(p, "DROP TABLE TarnwickVersion");
             return p;
         },
         [&] { user.expectQuestion(NoVersionQuestion, false); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        storeSetting(c.make());
        c.script();
        // Started after the files are prepared, so only the connection attempt is measured.
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(StartUpController().ConnectToDataBase(cmStart, QString()));
        EXPECT_LT(timer.elapsed(), 3000) << "the user hears of it at once, not after the busy wait";
        user.verifyDone();
        // Closing the connection ends its transaction and frees the file. For the cases that took
        // no lock this does nothing.
        writer.reset();
        exitProgram();
        StartUpController().SetUserInterface(&user);
    }
}

// The first Yes finds the file still locked, so the same question comes again. The second
// question's action rolls the writer back, and the attempt after it succeeds without the dialog.
TEST_F(StartUpTest, ABusyFileIsTriedAgainOnYesAndOpensOnceTheWriterIsDone)
{
    const QString db = newDatabase(QStringLiteral("office.s3db"));
    storeSetting(db);
    SQLite::Database writer(db.toUtf8().toStdString(), SQLite::OPEN_READWRITE);
    writer.exec("BEGIN EXCLUSIVE");
    user.expectQuestion(BusyQuestion, true);
    user.expectQuestion(BusyQuestion, true, [&] { writer.exec("ROLLBACK"); });
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_EQ(connectedFile(), db);
    // The attempt at start gives up quickly on a locked file, so the normal waiting time has to be
    // in force again once the connection is kept for work.
    EXPECT_EQ(DataAccessFacade().Connection.BusyTimeout(), TSQLiteDialect::BusyTimeoutMs)
        << "work after the start waits for other workstations as usual";
}

// The settings are treated as absent after the error, so the dialog follows as on a first start.
// The pipe must be left alone twice, when the settings are read and when the program ends.
TEST_F(StartUpTest, ASettingsFileThatIsAPipeIsToldAndTheProgramGoesOnWithoutIt)
{
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    ASSERT_EQ(quorvan::test::MakeNamedPipe(iniPath), 0);
    const QString db = newDatabase(QStringLiteral("office.s3db"));
    user.expectError(QStringLiteral("Файл настроек не прочитан и не будет записан:\r\n") + notRegularFile(iniPath));
    user.expectDialog(true, db);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    exitProgram(); // must not block on the pipe
    // Had the exit replaced the pipe with a newly written settings file, this would be a regular
    // file.
    EXPECT_FALSE(QFileInfo(iniPath).isFile()) << "the pipe is left as it was";
}

TEST_F(StartUpTest, TheReasonARefusedFileGivesIsShownBeforeTheQuestion)
{
    // As a write-protected file does: the engine opens it for reading only, the connection refuses it.
    class TReadOnlyConnection : public IDBConnection {
    public:
        QString DatabaseFileName() const override { return m_fileName; }
        void SetDatabaseFileName(const QString &fileName) override { m_fileName = fileName; }
        void Open() override
        {
            // The failure comes from Open itself, before any version is looked at, which is why
            // Connect can be given null for everything but the connection.
            throw Exception(QStringLiteral("Файл базы данных «%1» доступен только для чтения.").arg(m_fileName));
        }
        void Close() override {}

    private:
        QString m_fileName;
    } connection;
    const QString db = newDatabase(QStringLiteral("office.s3db"));
    connection.SetDatabaseFileName(db);
    user.expectError(QStringLiteral("Файл базы данных «%1» доступен только для чтения.").arg(db));
    EXPECT_FALSE(StartUpController().Connect(cmFile, &connection, nullptr, nullptr, nullptr, nullptr));
}

// Starts from a program that already has a database open. From here true from ConnectToDataBase
// means that some database is connected, perhaps still the previous one, so each test also checks
// which.
class StartUpMenuTest : public StartUpTest {
protected:
    void SetUp() override
    {
        // The base SetUp goes first, since the folder, APPDATA and the settings path it prepares
        // are used by the lines below.
        StartUpTest::SetUp();
        previous = newDatabase(QStringLiteral("previous.s3db"));
        storeSetting(previous);
        ASSERT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    }
    QString previous;
};

// Nothing is queued on the user: unlike a missing stored path at start, a missing file picked
// while another is open raises no question, and it does not enter the list.
TEST_F(StartUpMenuTest, AMissingFileShowsNothingAndKeepsThePreviousDatabase)
{
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmFile, dir.filePath(QStringLiteral("gone.s3db"))));
    EXPECT_EQ(connectedFile(), previous);
    EXPECT_EQ(HistoryManager().Items(), QStringList{previous});
}

// An empty path asks for the dialog. Cancelling it here is an ordinary answer, so no retry
// question follows.
TEST_F(StartUpMenuTest, CancelInTheDialogKeepsThePreviousDatabase)
{
    user.expectDialog(false);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmFile, QString()));
    EXPECT_EQ(connectedFile(), previous);
    EXPECT_EQ(storedSettingAfterExit(), previous);
}

TEST_F(StartUpMenuTest, AnotherGoodFileBecomesCurrentNewestAndStored)
{
    const QString other = newDatabase(QStringLiteral("other.s3db"));
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmFile, other));
    EXPECT_EQ(connectedFile(), other);
    EXPECT_EQ(HistoryManager().Items(), (QStringList{previous, other}));
    EXPECT_EQ(menu, (QStringList{previous, other}));
    EXPECT_EQ(storedSettingAfterExit(), other);
}

// The answer No leaves the old connection in use and the stored path unchanged, and the call still
// returns true.
TEST_F(StartUpMenuTest, AWrongVersionAnsweredNoKeepsThePreviousDatabase)
{
    const QString old = newDatabase(QStringLiteral("old.s3db"));
    exec(old, "UPDATE TarnwickVersion SET BuildVersion = 2");
    user.expectQuestion(mismatchQuestion(QStringLiteral("Тип: «2» Версия: «0.0.0.2»")), false);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmFile, old));
    EXPECT_EQ(connectedFile(), previous);
    EXPECT_EQ(storedSettingAfterExit(), previous);
}

TEST(DBConnectorTest, ReadOnlyFileFailsTheTest)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ro.s3db"));
    CreateEmptyDatabase(db);
    // Whether the permission really binds this user is tried out next. The probe opens for
    // appending because plain write mode would empty the database where writing is allowed.
    QFile::setPermissions(db, QFileDevice::ReadOwner);
    // Root may write to any file (so may wine's user when wine runs as root): then the case
    // cannot be made here.
    if (QFile probe(db); probe.open(QIODevice::WriteOnly | QIODevice::Append)) {
        GTEST_SKIP() << "this user may write to a read-only file; the read-only case cannot be made here";
    }
    TConnection raw;
    TFacadeDBConnection connection(raw);
    connection.SetDatabaseFileName(db);
    EXPECT_FALSE(TSQLiteDBConnector::TestConnection(&connection));
    // A failed test must not leave the underlying connection open on the refused file.
    EXPECT_FALSE(raw.IsOpen());
}

// The configurator accepts only its own kind of connector and names both classes when it refuses.
// A null connector is no error and is passed over.
TEST(DBConnectorTest, AForeignConnectorIsRefusedByTheConfigurator)
{
    class TOtherConnector : public TCustomDBConnector {
    public:
        void Reset() override {}
        bool Connect() override { return false; }
        QString ClassName() const override { return QStringLiteral("TOtherConnector"); }
    } other;
    TSQLiteDBConnectorConfigurator configurator(nullptr);
    try {
        configurator.LoadSettings(&other);
        // Reached only if LoadSettings returns normally, so a silently accepted foreign connector
        // fails the test.
        FAIL() << "expected EConnectorNotSuportedException";
    } catch (const EConnectorNotSuportedException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Data base connector «TOtherConnector» is not supperted by "
                                              "configurator «TSQLiteDBConnectorConfigurator»."));
    }
    EXPECT_NO_THROW(configurator.LoadSettings(nullptr));
}

// A server database chosen in the dialog: connected by its text, and neither the settings nor the
// recent list ever hold the password typed into it.
TEST_F(StartUpTest, AServerDatabaseIsStoredWithoutItsPassword)
{
    const QString server = NewServerDatabase();
    // Appended with an ampersand, so the text from NewServerDatabase must already carry at least
    // one parameter.
    const QString withPassword = server + QStringLiteral("&password=secret");
    user.expectDialog(true, withPassword);
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_TRUE(DataAccessFacade().Connection.IsServer());
    EXPECT_EQ(connectedFile(), server);
    EXPECT_EQ(HistoryManager().Items(), QStringList{server});
    EXPECT_EQ(storedSettingAfterExit(), server);

    // The next start takes the stored text by the server's connector, without any window.
    EXPECT_TRUE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_TRUE(DataAccessFacade().Connection.IsServer());
    // The program lets go of its connection before the database is dropped, since a server may
    // refuse to drop one that is in use.
    exitProgram();
    DropServerDatabase(server);
}

// A stored server database that is gone: the server's reason in Russian, then the usual question.
TEST_F(StartUpTest, AMissingServerDatabaseIsToldAndAskedAbout)
{
    // Only the database name is exchanged, so the server itself still answers and the failure is
    // about the database alone.
    const QString missing =
        TConnectionTarget::Parse(TestServerText()).WithDatabase(QStringLiteral("no_such_office")).Text();
    // The expected message is taken from a direct attempt instead of being written out, as its
    // remainder may depend on the server. If that attempt succeeded, the text would stay empty and
    // the assertion below would stop the test.
    QString reason;
    try {
        TConnection probe;
        probe.Open(missing);
    } catch (const Exception &e) {
        reason = e.message();
    }
    ASSERT_TRUE(reason.startsWith(QStringLiteral("На сервере нет базы данных \"no_such_office\"")))
        << reason.toStdString();
    storeSetting(missing);
    user.expectError(reason);
    user.expectQuestion(RetryQuestion, false);
    EXPECT_FALSE(StartUpController().ConnectToDataBase(cmStart, QString()));
    EXPECT_FALSE(DataAccessFacade().Connection.IsOpen());
}

} // namespace
} // namespace quorvan::test
