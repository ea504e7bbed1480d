#include "StorageFixture.h"

using namespace quorvan;
using quorvan::test::StorageTest;

class VersionTest : public StorageTest {
protected:
    IDBVersionPtr expected = std::make_shared<TDBVersionObject>(2, 0, 0, 0, 3);
};

TEST_F(VersionTest, RowsAcceptedAndRefused)
{
    // Only this build's own version is used; a later build's is refused naming both versions
    // (the parts compare as numbers: 0.0.0.10 is later than 0.0.0.3), an earlier one is not ours.
    const struct {
        int type, major, minor, release, build;
        bool accepted, later;
    } cases[] = {
        {2, 0, 0, 0, 2, false, false}, {2, 1, 0, 0, 0, false, true},  {3, 9, 9, 9, 9, false, false},
        {2, 0, 0, 1, 0, false, true},  {2, 0, 0, 0, 10, false, true}, {2, 9, 0, 0, 99, false, true},
        {2, 0, 0, 0, 3, true, false},
    };
    for (const auto &c : cases) {
        auto db = raw();
        db.exec("DELETE FROM TarnwickVersion");
        SQLite::Statement insert(db, "INSERT INTO TarnwickVersion VALUES (?, ?, ?, ?, ?)");
        insert.bind(1, c.type);
        insert.bind(2, c.major);
        insert.bind(3, c.minor);
        insert.bind(4, c.release);
        insert.bind(5, c.build);
        insert.exec();
        IDBVersionPtr found;
        if (c.later) {
            try {
                facade.VerifyDBVersion(expected, found);
                ADD_FAILURE() << "a later version used: " << c.major << "." << c.build;
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.message(), QStringLiteral("База данных версии 2.%1.%2.%3.%4 создана более поздней "
                                                      "сборкой программы; эта сборка работает с версией 2.0.0.0.3. "
                                                      "Откройте её программой той сборки или новее.")
                                           .arg(c.major)
                                           .arg(c.minor)
                                           .arg(c.release)
                                           .arg(c.build));
            }
            continue;
        }
        EXPECT_EQ(facade.VerifyDBVersion(expected, found), c.accepted) << c.type << "." << c.build;
        ASSERT_TRUE(found);
        EXPECT_EQ(found->GetDBType(), c.type);
        EXPECT_EQ(found->GetBuildVersion(), c.build);
    }
    IDBVersionPtr anyType = std::make_shared<TDBVersionObject>(-1, 0, 0, 0, 3);
    IDBVersionPtr found;
    EXPECT_TRUE(facade.VerifyDBVersion(anyType, found)); // the 2.0.0.0.3 row left by the loop
    EXPECT_FALSE(facade.VerifyDBVersion(nullptr, found));
    EXPECT_FALSE(found);
}

TEST_F(VersionTest, BrokenVersionTablesFailQuietly)
{
    const char *breakers[] = {
        "DELETE FROM TarnwickVersion",
        "DROP TABLE TarnwickVersion",
        "ALTER TABLE TarnwickVersion RENAME TO Old; CREATE TABLE TarnwickVersion (DBType INTEGER, "
        "MinorVersion INTEGER, ReleaseVersion INTEGER, BuildVersion INTEGER); INSERT INTO TarnwickVersion VALUES "
        "(2,0,0,3)",
    };
    int round = 0;
    for (const char *breaker : breakers) {
        const QString file = dir.filePath(QStringLiteral("broken%1.qdb").arg(++round));
        CreateEmptyDatabase(file);
        SQLite::Database(file.toStdString(), SQLite::OPEN_READWRITE).exec(breaker);
        facade.Connection.Open(file);
        IDBVersionPtr found = std::make_shared<TDBVersionObject>(1, 1, 1, 1, 1);
        EXPECT_FALSE(facade.VerifyDBVersion(expected, found)) << breaker;
        EXPECT_FALSE(found) << breaker;
    }
    // A file that is not a database at all.
    const QString junk = dir.filePath(QStringLiteral("junk.qdb"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    IDBVersionPtr found;
    try {
        facade.Connection.Open(junk);
        EXPECT_FALSE(facade.VerifyDBVersion(expected, found));
    } catch (const Exception &) {
        // Refusing at open is as good: the caller sees a failure, never a crash.
    }
    EXPECT_FALSE(found);
}

TEST_F(VersionTest, AFileWithoutItsTypeShowsTheVersionWithTypeMinusOne)
{
    raw().exec("ALTER TABLE TarnwickVersion RENAME TO Old; CREATE TABLE TarnwickVersion (MajorVersion INTEGER, "
               "MinorVersion INTEGER, ReleaseVersion INTEGER, BuildVersion INTEGER); "
               "INSERT INTO TarnwickVersion VALUES (0,0,0,3)");
    IDBVersionPtr found;
    EXPECT_FALSE(facade.VerifyDBVersion(expected, found));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetDBType(), -1);
    EXPECT_EQ(found->GetBuildVersion(), 3);
    EXPECT_TRUE(facade.VerifyDBVersion(std::make_shared<TDBVersionObject>(-1, 0, 0, 0, 3), found));
}

TEST(VersionNumberTest, PartsCompareAsNumbers)
{
    const auto v = [](int major, int minor, int release, int build) {
        return std::make_shared<TDBVersionObject>(2, major, minor, release, build);
    };
    EXPECT_EQ(CompareVersionParts(v(1, 10, 0, 0), v(1, 2, 0, 15)), 1) << "1.10 is later than 1.2";
    EXPECT_EQ(CompareVersionParts(v(1, 10, 0, 0), v(2, 0, 0, 0)), -1) << "not 11000 against 2000";
    EXPECT_EQ(CompareVersionParts(v(0, 0, 0, 3), v(0, 0, 0, 3)), 0);
    EXPECT_FALSE(CompareDBVersions(v(2, 0, 0, 0), v(1, 10, 0, 0)));
    EXPECT_TRUE(IsLaterDBVersion(v(0, 0, 0, 3), v(0, 0, 0, 10)));
    EXPECT_FALSE(IsLaterDBVersion(v(0, 0, 0, 3), std::make_shared<TDBVersionObject>(3, 9, 9, 9, 9)))
        << "another type is not a later build of ours";
}

TEST(StatementTextTest, BuildersAndDateText)
{
    EXPECT_EQ(
        BuildInsertSQL(QStringLiteral("CompanyInfo"), {QStringLiteral("CompanyName"), QStringLiteral("BossName")}),
        QStringLiteral("INSERT INTO CompanyInfo (CompanyName, BossName)\r\nVALUES (:CompanyName, :BossName)"));
    EXPECT_EQ(BuildSelectSQL(QStringLiteral("Debtors"), {QStringLiteral("Max(DebtorID) AS MaxID")}),
              QStringLiteral("SELECT Max(DebtorID) AS MaxID FROM Debtors"));
    const TDateTime moment = QDateTimeToDateTime(QDateTime(QDate(2009, 3, 15), QTime(14, 30)));
    EXPECT_EQ(DateToSQLText(true, moment), QStringLiteral("2009-03-15 00:00:00.000"));
    EXPECT_EQ(DateToSQLText(false, moment), QStringLiteral("2009-03-15 14:30:00.000"));
    TDateTime first = 0;
    TDateTime last = 0;
    GetMonthBounds(2, 2024, first, last);
    EXPECT_EQ(DateTimeToDate(first), QDate(2024, 2, 1));
    EXPECT_EQ(DateTimeToDate(last), QDate(2024, 2, 29));
    GetMonthBounds(12, 2026, first, last);
    EXPECT_EQ(DateTimeToDate(last), QDate(2026, 12, 31));
}

TEST_F(VersionTest, SchemaWritesTheRequiredVersion)
{
    const IDBVersionPtr required = RequiredDBVersion();
    EXPECT_EQ(VersionText(required), QStringLiteral("2.0.0.0.3"));
    EXPECT_EQ(scalar("SELECT Count(*) FROM TarnwickVersion"), 1);
    auto db = raw();
    SQLite::Statement row(
        db, "SELECT DBType, MajorVersion, MinorVersion, ReleaseVersion, BuildVersion FROM TarnwickVersion");
    ASSERT_TRUE(row.executeStep());
    EXPECT_EQ(row.getColumn(0).getInt(), required->GetDBType());
    EXPECT_EQ(row.getColumn(1).getInt(), required->GetMajorVersion());
    EXPECT_EQ(row.getColumn(2).getInt(), required->GetMinorVersion());
    EXPECT_EQ(row.getColumn(3).getInt(), required->GetReleaseVersion());
    EXPECT_EQ(row.getColumn(4).getInt(), required->GetBuildVersion());
}
