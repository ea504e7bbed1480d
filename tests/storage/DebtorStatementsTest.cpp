#include "ConnectionTarget.h"
#include "StorageFixture.h"

using namespace quorvan;
using quorvan::test::StorageTest;

class DebtorStatementsTest : public quorvan::test::EngineStorageTest {};

TEST_P(DebtorStatementsTest, KeysComeBackFromInsert)
{
    // An empty table gives −1, which cannot be mistaken for a key, since keys start at 1.
    EXPECT_EQ(facade.GetMaxDebtorID(), -1);
    EXPECT_EQ(addDebtor(QStringLiteral("Иванов")).GetID(), 1);
    EXPECT_EQ(addDebtor(QStringLiteral("Петров")).GetID(), 2);
    EXPECT_EQ(facade.GetMaxDebtorID(), 2);
    EXPECT_TRUE(facade.DebtorExists(2));
    EXPECT_FALSE(facade.DebtorExists(3));
}

TEST_P(DebtorStatementsTest, UpdateAndLoadDebtor)
{
    TDebtor d = addDebtor(QStringLiteral("Иванов"));
    d.Street = QStringLiteral("ул. Ленина");
    d.PassportInfo = QStringLiteral("ОВД г. Тулы, 01.02.2003");
    facade.UpdateDebtor(&d);
    TDebtor loaded;
    loaded.SetID(d.GetID());
    ASSERT_TRUE(facade.LoadDebtor(&loaded));
    EXPECT_EQ(loaded.Street, d.Street);
    EXPECT_EQ(loaded.PassportInfo, d.PassportInfo);
    EXPECT_EQ(loaded.GetName(), QStringLiteral("Иван"));

    TDebtor unsaved;
    unsaved.Surname = QStringLiteral("Призрак");
    facade.UpdateDebtor(&unsaved); // ID −1: quietly nothing
    // Призрак has seven letters and Иванов six, so the length test would find the unsaved surname,
    // and the NULL test a row that lost its surname.
    EXPECT_EQ(scalar("SELECT Count(*) FROM Debtors WHERE Surname IS NULL OR length(Surname) = 7"), 0);

    TDebtor missing;
    missing.SetID(77);
    // Caught by hand because the message is checked as well as the type; FAIL covers the case
    // where nothing is thrown.
    try {
        facade.LoadDebtor(&missing);
        FAIL();
    } catch (const EDebtorNotExistsException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Должник 77 не существует."));
    }
    // A null pointer gives false, whereas an unknown key throws.
    EXPECT_FALSE(facade.LoadDebtor(nullptr));
}

TEST_P(DebtorStatementsTest, CreditsLoadInKeyOrderWithDatabaseTotals)
{
    TDebtor d = addDebtor(QStringLiteral("Сидоров"));
    auto c1 = addCredit(d.GetID(), "1000");
    auto c2 = addCredit(d.GetID(), "2000");
    auto c3 = addCredit(d.GetID(), "3000");
    pay(c2->GetID(), "50", QDateTime(QDate(2009, 3, 1), QTime(12, 0)));
    test::MarkDelays(facade);
    TCreditsList list;
    list.Add(std::make_unique<TCredit>()); // stale content is dropped
    facade.LoadDebtorCredits(d.GetID(), &list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetItem(0)->GetID(), c1->GetID());
    EXPECT_EQ(list.GetItem(2)->GetID(), c3->GetID());
    EXPECT_EQ(list.GetItem(1)->PaymentsSum, Currency::fromRubles(50));
    EXPECT_EQ(list.GetItem(0)->ActiveDelayCount, 1); // the row of 11 March is due within three days
    EXPECT_EQ(list.GetItem(0)->DelayCount, 0);

    try {
        facade.InsertCredit(42, c1.get());
        FAIL();
    } catch (const EDebtorNotExistsException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Должник 42 не существует."));
    }
    EXPECT_EQ(scalar("SELECT Count(*) FROM Credits"), 3);

    c1->FullMustBePaymentSum = Currency::fromRubles(1);
    facade.UpdateCredit(c1.get());
    EXPECT_EQ(scalar("SELECT FullMustBePaymentSum FROM Credits WHERE CreditID = 1"), 1);
    TCredit ghost;
    ghost.SetID(99);
    EXPECT_THROW(facade.UpdateCredit(&ghost), ECreditNotExistsException);

    facade.DeleteCreditsOfDebtor(d.GetID());
    facade.DeleteDebtorByID(d.GetID());
    EXPECT_EQ(scalar("SELECT Count(*) FROM Credits"), 0);
    EXPECT_EQ(scalar("SELECT Count(*) FROM Debtors"), 0);
}

TEST_P(DebtorStatementsTest, CompanyHasOneRow)
{
    EXPECT_FALSE(facade.CompanyExists());
    TCompany company;
    company.CompanyName = QStringLiteral("ООО «Займ»");
    company.BossName = QStringLiteral("Кузнецов А. А.");
    facade.SaveCompany(&company);
    company.BossName = QStringLiteral("Смирнова Е. В.");
    facade.SaveCompany(&company);
    // The first save had to insert and the second to overwrite; a second insert would make this 2.
    EXPECT_EQ(scalar("SELECT Count(*) FROM CompanyInfo"), 1);
    TCompany loaded;
    facade.LoadCompany(&loaded);
    EXPECT_EQ(loaded.CompanyName, company.CompanyName);
    EXPECT_EQ(loaded.BossName, company.BossName);
}

QUORVAN_ON_BOTH_ENGINES(DebtorStatementsTest);
