/*
 * Tests the field tables that tie columns to object members, from which the insert and update
 * statements are built. One test compares the built statements with fixed texts without touching a
 * database. The next writes objects with telling values and reads them back on both engines, and
 * the last checks that prepared statements kept for reuse neither follow the wrong file nor keep
 * values from a failed insert.
 */
#include "FieldTable.h"
#include "StorageFixture.h"

using namespace quorvan;
using quorvan::test::StorageTest;

namespace {

// Line breaks and runs of blanks carry no meaning to the engine.
QString words(const QStringList &lines)
{
    // Some lines end in a blank and some do not, so joining with a blank can give two in a row;
    // simplified() folds each run into one and trims the ends.
    return lines.join(QLatin1Char(' ')).simplified();
}

} // namespace

// The statements built from the field tables are the established ones: inserts to the letter,
// updates but for where their lines break.
TEST(FieldTableTest, StatementsAreTheEstablishedTexts)
{
    // One row per statement. The payment insert passes a semicolon to Insert, which must come out
    // at the very end of the text, while the other inserts pass nothing. The company update has no
    // WHERE clause, as its table holds a single row.
    const struct {
        const char *name;
        QStringList built;
        QStringList expected;
        // True where the division into lines must match as well; false where the same words may be
        // broken into lines elsewhere.
        bool exact;
    } cases[] = {
        {"insert debtor",
         DebtorFields().Insert(),
         {QStringLiteral("INSERT INTO Debtors (Name, Surname, PatronymicName, Telephone, PostCode, Region, District, "
                         "City, Street, Building, Flat, PassportSeries, PassportNumber, PassportInfo) "),
          QStringLiteral("VALUES (:Name, :Surname, :PatronymicName, :Telephone, :PostCode, :Region, :District, "
                         ":City, :Street, :Building, :Flat, :PassportSeries, :PassportNumber, :PassportInfo)")},
         true},
        {"update debtor",
         DebtorFields().Update(),
         {QStringLiteral("UPDATE Debtors"),
          QStringLiteral("SET Name = :Name, Surname = :Surname, PatronymicName = :PatronymicName,"),
          QStringLiteral("Telephone = :Telephone,"),
          QStringLiteral("PostCode = :PostCode, Region = :Region, District = :District, "),
          QStringLiteral("City = :City, Street = :Street, Building = :Building, Flat = :Flat, "),
          QStringLiteral(
              "PassportSeries = :PassportSeries, PassportNumber = :PassportNumber, PassportInfo = :PassportInfo"),
          QStringLiteral("WHERE DebtorID = :DebtorID")},
         false},
        {"insert credit",
         CreditFields().Insert(),
         {QStringLiteral("INSERT INTO Credits (DebtorID, PaymentDay, CreditSize, FullMustBePaymentSum, CreditPeriod, "
                         "YearPercent, ContractNumber, ContractDate) "),
          QStringLiteral("VALUES (:DebtorID, :PaymentDay, :CreditSize, :FullMustBePaymentSum, :CreditPeriod, "
                         ":YearPercent, :ContractNumber, :ContractDate)")},
         true},
        {"update credit",
         CreditFields().Update(),
         {QStringLiteral("UPDATE Credits SET PaymentDay = :PaymentDay, CreditSize = :CreditSize, "
                         "FullMustBePaymentSum = :FullMustBePaymentSum, "),
          QStringLiteral("CreditPeriod = :CreditPeriod, YearPercent = :YearPercent, ContractNumber = :ContractNumber, "
                         "ContractDate = :ContractDate"),
          QStringLiteral("WHERE CreditID = :CreditID")},
         false},
        {"insert schedule row",
         ScheduleFields().Insert(),
         {QStringLiteral("INSERT INTO PaymentSchedule (CreditID, PaymentDate, Balance, MustBePaymentSum, PayingOff, "
                         "CreditPercents, Annua) "),
          QStringLiteral("VALUES (:CreditID, :PaymentDate, :Balance, :MustBePaymentSum, :PayingOff, :CreditPercents, "
                         ":Annua)")},
         true},
        {"update schedule row",
         ScheduleFields().Update(),
         {QStringLiteral("UPDATE PaymentSchedule"),
          QStringLiteral("SET PaymentDate = :PaymentDate, Balance = :Balance, MustBePaymentSum = :MustBePaymentSum, "
                         "PayingOff = :PayingOff, CreditPercents = :CreditPercents, Annua = :Annua"),
          QStringLiteral("WHERE ScheduleID = :ScheduleID")},
         true},
        {"insert payment",
         PaymentFields().Insert(QStringLiteral(";")),
         {QStringLiteral("INSERT INTO PaymentHistory (CreditID, PaymentDate, PaymentSum, AheadSum) "),
          QStringLiteral("VALUES (:CreditID, :PaymentDate, :PaymentSum, :AheadSum);")},
         true},
        {"update company",
         CompanyFields().Update(),
         {QStringLiteral("UPDATE CompanyInfo"), QStringLiteral("SET CompanyName = :CompanyName,"),
          QStringLiteral("BossName = :BossName")},
         false},
    };
    for (const auto &c : cases) {
        // QStringList compares element by element, so this also fails when the same text is split
        // differently. The check on words below runs for both kinds.
        if (c.exact) {
            EXPECT_EQ(c.built, c.expected) << c.name;
        }
        EXPECT_EQ(words(c.built), words(c.expected)) << c.name;
    }
}

// Runs on a database file alone, because its test switches between two files by path; the fixture
// below it runs on both engines.
class FieldTableStorageTest : public StorageTest {};
class FieldTableEngineTest : public quorvan::test::EngineStorageTest {};
QUORVAN_ON_BOTH_ENGINES(FieldTableEngineTest);

// Every written member comes back from the database as it went in, kept columns are read, and the
// key is the object's ID: a member missing from a table or bound under the wrong kind shows here.
TEST_P(FieldTableEngineTest, EveryMemberMakesTheRoundTrip)
{
    TDebtor d;
    int n = 0;
    // Walks the table itself, so a column added to it is covered without a change here. The
    // std::get relies on each written debtor column pointing to a QString member.
    for (const auto &f : DebtorFields().Written) {
        // Gives each member a value of its own, such as "Name №1" and then "Surname №2", so that
        // two columns swapped in binding or reading would show. The sign № also takes a character
        // outside ASCII through the text conversion.
        d.*std::get<QString TDebtor::*>(f.Target) =
            QStringLiteral("%1 №%2").arg(QString::fromLatin1(f.Column)).arg(++n);
    }
    facade.InsertDebtor(&d);
    TDebtor loaded;
    loaded.SetID(d.GetID());
    ASSERT_TRUE(facade.LoadDebtor(&loaded));
    for (const auto &f : DebtorFields().Written) {
        const auto member = std::get<QString TDebtor::*>(f.Target);
        EXPECT_EQ(loaded.*member, d.*member) << f.Column;
    }

    // Period 7 and payment day 3 differ on purpose: were the two columns swapped, equal numbers
    // would hide it. The amount uses four decimals, so a loss in the last place shows too.
    auto credit = addCredit(d.GetID(), "12345.6789", 7, 3, QDate(2009, 1, 31));
    // Changed after the insert, so that the value read back must have come through the update
    // statement.
    credit->FullMustBePaymentSum = *Currency::fromStoredText(QStringLiteral("99999.0001"));
    facade.UpdateCredit(credit.get());
    pay(credit->GetID(), "100.5", QDateTime(QDate(2009, 2, 1), QTime(10, 0)));
    TCreditsList credits;
    facade.LoadDebtorCredits(d.GetID(), &credits);
    ASSERT_EQ(credits.Count(), 1);
    const TCredit *c = credits.GetItem(0);
    EXPECT_EQ(c->GetID(), credit->GetID());
    EXPECT_EQ(c->PaymentDay, 3);
    EXPECT_EQ(c->CreditSize, credit->CreditSize);
    EXPECT_EQ(c->FullMustBePaymentSum, credit->FullMustBePaymentSum);
    EXPECT_EQ(c->CreditPeriod, 7);
    EXPECT_EQ(c->YearPercent, 12);
    EXPECT_EQ(c->ContractNumber, credit->ContractNumber);
    EXPECT_EQ(c->ContractDate, credit->ContractDate);
    // Not a member that the credit statements write: the total comes from the one payment of 100.5
    // made above.
    EXPECT_EQ(c->PaymentsSum, *Currency::fromStoredText(QStringLiteral("100.5")));

    TPaymentSchedule schedule;
    ASSERT_TRUE(facade.LoadSchedule(credit->GetID(), &schedule));
    TPaymentScheduleItem *row = schedule.GetItem(2);
    // The smallest step below zero, which tests both the sign and the last decimal place.
    row->Annua = Currency::fromRaw(-1);
    // Half a day on top of a whole date, so the time of day has to survive storage as well.
    row->PaymentDate += 0.5;
    facade.UpdateScheduleRow(row);
    TPaymentSchedule again;
    facade.LoadSchedule(credit->GetID(), &again);
    // The same key in the same place shows that the row was changed where it stood and not
    // replaced.
    EXPECT_EQ(again.GetItem(2)->GetID(), row->GetID());
    EXPECT_EQ(again.GetItem(2)->Annua, Currency::fromRaw(-1));
    EXPECT_EQ(again.GetItem(2)->PaymentDate, row->PaymentDate);
    EXPECT_EQ(again.GetItem(2)->Balance, row->Balance);
}

// Prepared statements are kept per connection and file: switching files must not run a statement
// on the old one, and a statement left mid-way by a failure must not be handed out again.
TEST_F(FieldTableStorageTest, KeptStatementsFollowTheOpenFile)
{
    addDebtor(QStringLiteral("Иванов"));
    addDebtor(QStringLiteral("Петров"));
    // Runs the statement once on the first file, so that a prepared copy may already exist when
    // the file changes. Two debtors here against none in the other file make the answers, 2 and
    // −1, tell which file was read.
    EXPECT_EQ(facade.GetMaxDebtorID(), 2);

    const QString other = dir.filePath(QStringLiteral("other.qdb"));
    CreateEmptyDatabase(other);
    facade.Connection.Open(other);
    EXPECT_EQ(facade.GetMaxDebtorID(), -1);
    // Numbering starts afresh in the new file; key 3 would mean that the insert had gone to the
    // old one.
    EXPECT_EQ(addDebtor(QStringLiteral("Сидоров")).GetID(), 1);
    EXPECT_FALSE(facade.DebtorExists(2));

    facade.Connection.Open(path);
    // Still 2, so Сидоров did not end up in this file.
    EXPECT_EQ(facade.GetMaxDebtorID(), 2);
    EXPECT_TRUE(facade.DebtorExists(2));

    // A text the code page cannot hold is refused half-way through binding; the next insert on
    // the same statement must neither fail nor carry the half-bound name over.
    TDebtor bad;
    bad.Name = QStringLiteral("Бао");
    // Name comes before Surname in the table, so Бао is already bound when the Chinese character
    // is refused.
    bad.Surname = QStringLiteral("Ли 李");
    EXPECT_THROW(facade.InsertDebtor(&bad), EDataAccessFacadeException);
    TDebtor plain;
    // Name is left unset on purpose: a value left over from the failed insert would then appear in
    // this row.
    plain.Surname = QStringLiteral("Орлов");
    facade.InsertDebtor(&plain);
    // The refused insert stored nothing and used up no key, so 3 follows the two debtors already
    // there.
    EXPECT_EQ(plain.GetID(), 3);
    // Nothing stands before the slash, so no old name was carried over. A NULL name would have
    // made the whole expression NULL, so the unset name was stored as empty text. The surname is
    // compared as stored, one byte for each of its five letters.
    EXPECT_EQ(text("SELECT Name || '/' || Surname FROM Debtors WHERE DebtorID = 3"),
              std::string("/\xce\xf0\xeb\xee\xe2"));
}
