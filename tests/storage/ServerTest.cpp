#include "ConnectionTarget.h"
#include "StorageFixture.h"

#include "PgClient.h"
#include "PostgresDialect.h"

using namespace quorvan;
using quorvan::test::StorageTest;

// The server's form of our statements: one number per parameter name, quoted text and casts left
// alone, and inserts that hand their key back.
TEST(ServerDialectTest, StatementsAreTranslatedNotRewritten)
{
    const struct {
        const char *sql;
        const char *text;
        std::vector<std::string> params;
        bool key;
    } cases[] = {
        {"SELECT * FROM Debtors WHERE DebtorID = :DebtorID",
         "SELECT * FROM Debtors WHERE DebtorID = $1",
         {"DebtorID"},
         false},
        {"WHERE (PaymentDate >= :Today) AND (PaymentDate <= :TheDate) OR x <= :TheDate",
         "WHERE (PaymentDate >= $1) AND (PaymentDate <= $2) OR x <= $2",
         {"Today", "TheDate"},
         false},
        {"SELECT ':NotAParam', a::integer FROM t WHERE b = :B",
         "SELECT ':NotAParam', a::integer FROM t WHERE b = $1",
         {"B"},
         false},
        {"INSERT INTO PaymentHistory (CreditID, PaymentSum) \r\nVALUES (:CreditID, :PaymentSum);",
         "INSERT INTO PaymentHistory (CreditID, PaymentSum) \r\nVALUES ($1, $2) RETURNING PaymentID",
         {"CreditID", "PaymentSum"},
         true},
        {"INSERT INTO CompanyInfo (CompanyName) VALUES (:CompanyName)",
         "INSERT INTO CompanyInfo (CompanyName) VALUES ($1)",
         {"CompanyName"},
         false},
    };
    for (const auto &c : cases) {
        const TPgStatementText t = TPostgresDialect::Translate(c.sql);
        EXPECT_EQ(t.Text, c.text) << c.sql;
        EXPECT_EQ(t.ParamNames, c.params) << c.sql;
        EXPECT_EQ(t.ReturnsKey, c.key) << c.sql;
    }
}

TEST(ServerDialectTest, DatesReadByPartsAndNamesKeepTheirSpelling)
{
    const auto at = [](int y, int mo, int d, int h, int mi, int s, int ms) {
        return QDateTimeToDateTime(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    };
    EXPECT_EQ(TPostgresDialect::ReadDateTime("2009-03-10 09:00:00"), at(2009, 3, 10, 9, 0, 0, 0));
    EXPECT_EQ(TPostgresDialect::ReadDateTime("2009-03-10 09:00:01.5"), at(2009, 3, 10, 9, 0, 1, 500));
    EXPECT_EQ(TPostgresDialect::ReadDateTime("2009-03-10 23:59:59.999"), at(2009, 3, 10, 23, 59, 59, 999));
    EXPECT_EQ(TPostgresDialect::ReadDateTime("2009-03-10"), at(2009, 3, 10, 0, 0, 0, 0));
    EXPECT_EQ(TPostgresDialect::ReadDateTime("garbage"), 0);

    EXPECT_EQ(TPostgresDialect::RestoreName("total", "SELECT a + b as Total FROM x"), QStringLiteral("Total"));
    EXPECT_EQ(TPostgresDialect::RestoreName("debtorid", "SELECT * FROM Debtors"), QStringLiteral("DebtorID"));
    EXPECT_EQ(TPostgresDialect::RestoreName("whatever", "SELECT 1"), QStringLiteral("whatever"));
}

TEST(ServerDialectTest, ConnectionTextsNeverCarryThePassword)
{
    EXPECT_TRUE(TConnectionTarget::Parse(QStringLiteral("postgresql://u@h/db")).IsServer());
    EXPECT_TRUE(TConnectionTarget::Parse(QStringLiteral(" postgres://h/db")).IsServer());
    EXPECT_FALSE(TConnectionTarget::Parse(QStringLiteral("/home/office.qdb")).IsServer());
    EXPECT_EQ(
        TConnectionTarget::Parse(QStringLiteral("postgresql://kassa:secret@srv:5433/office?sslmode=require&password=x"))
            .Text(),
        QStringLiteral("postgresql://kassa@srv:5433/office?sslmode=require"));
    EXPECT_EQ(TConnectionTarget::Parse(QStringLiteral("postgresql://kassa@srv/office?sslmode=require")).DatabaseName(),
              QStringLiteral("office"));
    EXPECT_EQ(TConnectionTarget::Parse(QStringLiteral("postgresql:///postgres?host=/tmp/x&port=5439"))
                  .WithDatabase(QStringLiteral("t1"))
                  .Text(),
              QStringLiteral("postgresql:///t1?host=/tmp/x&port=5439"));
    // The password travels beside the text, never in it.
    const TConnectionTarget typed = TConnectionTarget::Parse(QStringLiteral("postgresql://kassa:s%40cret@srv/office"));
    EXPECT_EQ(typed.Password(), QStringLiteral("s@cret"));
    EXPECT_EQ(typed.Text(), QStringLiteral("postgresql://kassa@srv/office"));
    // A file's path is kept as it is, blanks and all.
    const TConnectionTarget file = TConnectionTarget::Parse(QStringLiteral(" /home/касса/office.qdb"));
    EXPECT_FALSE(file.IsServer());
    EXPECT_EQ(file.Text(), QStringLiteral(" /home/касса/office.qdb"));
    EXPECT_TRUE(file.DatabaseName().isEmpty());
    // What the connection dialog builds reads back as the same parts.
    const TConnectionTarget built = TConnectionTarget::Server(TServerAddress{
        QStringLiteral("srv"), QStringLiteral("5433"), QStringLiteral("касса/1"), QStringLiteral("a@b"), true});
    EXPECT_TRUE(built.IsServer());
    EXPECT_EQ(built.Text(),
              QStringLiteral("postgresql://a%40b@srv:5433/%D0%BA%D0%B0%D1%81%D1%81%D0%B0%2F1?sslmode=require"));
    EXPECT_EQ(built.DatabaseName(), QStringLiteral("касса/1"));
}

// What the user reads when the server cannot be used: no such database, nobody listening.
TEST(ServerConnectTest, FailuresAreToldInRussian)
{
    const QString server = quorvan::test::TestServerText();
    TConnection connection;
    try {
        connection.Open(TConnectionTarget::Parse(server).WithDatabase(QStringLiteral("no_such_office")).Text());
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("На сервере нет базы данных \"no_such_office\"")))
            << e.message().toStdString();
    }
    try {
        connection.Open(QStringLiteral("postgresql://127.0.0.1:1/office?connect_timeout=2"));
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Сервер базы данных отказал в подключении")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(connection.IsOpen());
}

class ServerStorageTest : public StorageTest {
protected:
    quorvan::test::Engine engine() const override { return quorvan::test::Engine::Server; }
};

// The server keeps the file's forms: Windows-1251 bytes, the debtors' Russian order, exact money,
// order numbers from the counter, one company row, the same version row.
TEST_F(ServerStorageTest, StoresWhatTheFileStores)
{
    for (const char *surname : {"Яковлев", "абрамов", "Иванов", "Ёлкин", "Smith"}) {
        addDebtor(QString::fromUtf8(surname));
    }
    auto list = facade.SelectDebtorsList();
    QStringList order;
    for (int row = 0; row < list->RecordCount(); ++row) {
        order << list->Value(row, list->FieldIndex(QStringLiteral("Surname"))).AsString();
    }
    // As a reader sorts them, the same as the file's order: case aside, Ё beside Е, Latin last.
    EXPECT_EQ(order.join(u','), QStringLiteral("абрамов,Ёлкин,Иванов,Яковлев,Smith"));
    EXPECT_EQ(list->Column(0).Name, QStringLiteral("DebtorID"));
    EXPECT_EQ(text("SELECT Surname FROM Debtors WHERE DebtorID = 3"), std::string("\xc8\xe2\xe0\xed\xee\xe2"));

    auto credit = addCredit(1, "10000.0001");
    pay(credit->GetID(), "0.0001", QDateTime(QDate(2009, 3, 10), QTime(10, 0, 0, 5)));
    pay(credit->GetID(), "1234.5678", QDateTime(QDate(2009, 3, 10), QTime(11, 0)));
    TCreditsList credits;
    facade.LoadDebtorCredits(1, &credits);
    EXPECT_EQ(credits.GetItem(0)->PaymentsSum, Currency::fromRaw(12345679));
    EXPECT_EQ(credits.GetItem(0)->CreditSize, Currency::fromRaw(100000001));
    EXPECT_EQ(scalar("SELECT Max(OrderNumber) FROM PaymentHistory"), 2);
    TPaymentHistoryItem last;
    ASSERT_TRUE(facade.LoadLastPayment(credit->GetID(), &last));
    EXPECT_EQ(last.PaymentDate, QDateTimeToDateTime(QDateTime(QDate(2009, 3, 10), QTime(11, 0))));

    TCompany company;
    company.CompanyName = QStringLiteral("ООО «Займ»");
    facade.SaveCompany(&company);
    EXPECT_THROW(facade.InsertCompany(&company), EDatabaseError);
    EXPECT_EQ(scalar("SELECT Count(*) FROM CompanyInfo"), 1);

    IDBVersionPtr found;
    EXPECT_TRUE(facade.VerifyDBVersion(RequiredDBVersion(), found));
    EXPECT_EQ(scalar("SELECT Revision FROM ServerSchema"), TPostgresDialect::SchemaRevision);
}

// A data set's column settings are kept by name across a reopen, whatever case the server gives.
TEST_F(ServerStorageTest, DataSetSettingsSurviveReopen)
{
    addDebtor(QStringLiteral("Иванов"));
    auto credit = addCredit(1);
    pay(credit->GetID(), "100", QDateTime(QDate(2009, 3, 10), QTime(10, 0)));
    auto payments = facade.SelectCreditPayments(credit->GetID());
    payments->Reopen();
    const int total = payments->FieldIndex(QStringLiteral("Total"));
    ASSERT_GE(total, 0);
    EXPECT_EQ(payments->Column(total).Name, QStringLiteral("Total"));
    EXPECT_GE(payments->FieldIndex(QStringLiteral("CreditID")), 0);
    EXPECT_EQ(payments->FieldByName(QStringLiteral("Total")).AsCurrency(), Currency::fromRubles(100));
}

// Another workstation's writer holding the database longer than the wait ends in the busy message;
// a session the server dropped is made again by the next statement outside a transaction.
TEST_F(ServerStorageTest, LockWaitsEndAsBusyAndADroppedSessionComesBack)
{
    addDebtor(QStringLiteral("Иванов"));
    TDataAccessFacade other;
    other.Connection.Open(path);
    {
        TTransaction indexing(other.Connection, TWriteLock::Exclusive);
        const TBusyTimeoutScope shortWait(facade.Connection, 200);
        try {
            addDebtor(QStringLiteral("Петров"));
            FAIL();
        } catch (const EDatabaseBusy &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("База данных занята"))) << e.message().toStdString();
        }
        indexing.commit();
    }
    EXPECT_EQ(facade.Connection.transactionDepth(), 0);
    addDebtor(QStringLiteral("Петров"));

    TQuery pid(facade.Connection, {QStringLiteral("SELECT pg_backend_pid() AS Pid")});
    ASSERT_TRUE(pid.Next());
    TQuery(other.Connection, {QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.Value("Pid").AsInteger())})
        .Exec();
    EXPECT_EQ(facade.GetMaxDebtorID(), 2);
    addDebtor(QStringLiteral("Сидоров"));
    EXPECT_EQ(scalar("SELECT Count(*) FROM Debtors"), 3);
}
