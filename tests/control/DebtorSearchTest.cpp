// Finding a borrower by passport, telephone, contract or address, and the date of birth and the
// taxpayer number kept beside the borrower.

#include "ControllerFixture.h"

#include "DebtorSearch.h"
#include "DebtorService.h"
#include "TaxNumber.h"

using namespace quorvan;
using namespace quorvan::test;

namespace {

class DebtorSearchTest : public EngineControllerTest {
protected:
    int debtor(const char *surname, const char *phone, const char *series, const char *number, const char *street)
    {
        TDebtor d;
        d.Surname = QString::fromUtf8(surname);
        d.Telephone = QString::fromUtf8(phone);
        d.PassportSeries = QString::fromUtf8(series);
        d.PassportNumber = QString::fromUtf8(number);
        d.City = QStringLiteral("Тула");
        d.Street = QString::fromUtf8(street);
        d.Building = QStringLiteral("5");
        facade.InsertDebtor(&d);
        return d.GetID();
    }
    void contract(int debtorId, const char *number)
    {
        TCredit c;
        c.ContractNumber = QString::fromUtf8(number);
        c.ContractDate = DateToDateTime(QDate(2009, 1, 20));
        facade.InsertCredit(debtorId, &c);
    }
};

TEST_P(DebtorSearchTest, EveryKeyFindsItsBorrowerAndNoOneElse)
{
    const int orlov = debtor("Орлов", "+7 963 9228322", "45 07", "123456", "ул. Ленина");
    const int sokolova = debtor("Соколова", "8-495-111-22-33, 8 (916) 000-11-22", "46 10", "654321", "Садовая");
    contract(orlov, "25-158/2");
    contract(sokolova, "ЗК-77/1");
    struct Case {
        const char *typed;
        std::set<int> found;
    };
    for (const Case &c :
         std::initializer_list<Case>{{"8 (963) 922-83-22", {orlov}}, // 8 and +7 meet: the last ten digits
                                     {"9639228322", {orlov}},
                                     {"+7 (916) 000 11 22", {sokolova}}, // the second number in the box
                                     {"8 (963) 922-83-23", {}},
                                     {"4507 123456", {orlov}}, // series and number, with or without blanks
                                     {"4507123456", {orlov}},
                                     {"654321", {sokolova}}, // the number alone
                                     {"25-158/2", {orlov}},  // a contract, whole or a part, any case
                                     {"зк-77", {sokolova}},
                                     {"ленина", {orlov}}, // a part of the address
                                     {"Тула, Садовая 5", {sokolova}},
                                     {"ленина 5", {orlov}},
                                     {"Пушкина", {}},
                                     {"   ", {}}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TDebtorSearch(facade.Connection).Find(QString::fromUtf8(c.typed)), c.found);
    }
}

TEST_P(DebtorSearchTest, TheListShowsWhomTheSearchFoundAndAllAgainWhenCleared)
{
    const int orlov = debtor("Орлов", "+7 963 9228322", "45 07", "123456", "Ленина");
    auto controller = make();
    const int all = views.dataSet->RecordCount();
    EXPECT_EQ(controller->SearchDebtors(QStringLiteral("8 (963) 922-83-22")), 1);
    ASSERT_EQ(views.dataSet->RecordCount(), 1);
    EXPECT_EQ(views.dataSet->FieldByName(QStringLiteral("DebtorID")).AsInt(), orlov);
    EXPECT_EQ(controller->SearchDebtors(QString()), all);
    EXPECT_EQ(views.dataSet->RecordCount(), all);
}

TEST_P(DebtorSearchTest, BirthDateAndTaxNumberAreKeptBesideTheBorrower)
{
    TDebtor d;
    d.Surname = QStringLiteral("Орлов");
    d.BirthDate = DateToDateTime(QDate(1980, 3, 5));
    d.INN = QStringLiteral("500100732259");
    TDebtorService service(facade);
    service.AddDebtor(&d);
    TDebtor read;
    read.SetID(d.GetID());
    ASSERT_TRUE(service.LoadDebtor(&read));
    EXPECT_EQ(read.BirthDate, d.BirthDate);
    EXPECT_EQ(read.INN, d.INN);
    read.INN.clear();
    read.BirthDate = 0;
    service.UpdateDebtor(&read);
    TDebtor again;
    again.SetID(d.GetID());
    service.LoadDebtor(&again);
    EXPECT_EQ(again.BirthDate, 0);
    EXPECT_TRUE(again.INN.isEmpty());
    // A borrower stored before the table existed reads as without them.
    TDebtor other;
    other.SetID(1);
    ASSERT_TRUE(service.LoadDebtor(&other));
    EXPECT_TRUE(other.INN.isEmpty());
}

QUORVAN_WORKFLOWS_ON_BOTH_ENGINES(DebtorSearchTest);

TEST(TaxNumber, TwelveDigitsWithBothCheckDigitsRight)
{
    struct Case {
        const char *inn;
        bool ok;
    };
    for (const Case &c : {Case{"500100732259", true},
                          {"", true},
                          {"500100732258", false},
                          {"500100732249", false},
                          {"50010073225", false},
                          {"5001007322590", false},
                          {"50010073225O", false}}) {
        SCOPED_TRACE(c.inn);
        EXPECT_EQ(PersonalInnProblem(QString::fromLatin1(c.inn)).isEmpty(), c.ok)
            << PersonalInnProblem(QString::fromLatin1(c.inn)).toStdString();
    }
    EXPECT_FALSE(BirthDateProblem(QDate(2030, 1, 1), QDate(2026, 12, 16)).isEmpty());
    EXPECT_FALSE(BirthDateProblem(QDate(1899, 12, 31), QDate(2026, 12, 16)).isEmpty());
    EXPECT_TRUE(BirthDateProblem(QDate(1980, 3, 5), QDate(2026, 12, 16)).isEmpty());
    EXPECT_TRUE(BirthDateProblem(QDate(), QDate(2026, 12, 16)).isEmpty());
}

} // namespace
