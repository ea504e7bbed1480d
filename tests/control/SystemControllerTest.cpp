#include "SystemController.h"
#include "DataAccessFacade.h"
#include "SchemaScript.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

// Records what the controller pushes to the window.
struct FakeViews : IDebtorsViewInterface, IDBInfoViewInterface, IControllerDialogs {
    TDataSet *dataSet = nullptr;
    std::vector<int> creditIds;
    TDebtor shown;
    QString fileName;
    QString companyName;
    int indexingRuns = 0;
    int debtorShows = 0;

    void SetDebtorsDataSet(TDataSet *ds) override { dataSet = ds; }
    void ShowCredits(const TCreditsList *credits) override
    {
        creditIds.clear();
        for (const auto &c : *credits) {
            creditIds.push_back(c->GetID());
        }
    }
    void ShowDebtor(const TDebtor *debtor) override
    {
        ++debtorShows;
        shown.SetID(debtor->GetID());
        shown.Surname = debtor->Surname;
        shown.City = debtor->City;
    }
    void ShowDataBaseInfo(const QString &file, const TCompany *company) override
    {
        fileName = file;
        companyName = company ? company->CompanyName : QString();
    }
    void RunScheduleDelayUpdate(IUpdateSchedulesDelayInterface *visitor) override
    {
        ++indexingRuns;
        visitor->UpdateSchedulesDelay();
    }
    void ShowError(const QString &) override {}
};

class SystemControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("office.qdb"));
        CreateEmptyDatabase(path);
        facade.Connection.Open(path);
        Clock::setNow(QDateTime(QDate(2009, 3, 10), QTime(9, 0)));
        // Stored as the office types them: a capital first letter, small letters after it.
        for (const char *surname : {"Иванов", "Ильин", "Петров", "Smith", "smirnov", "Яковлев"}) {
            TDebtor d;
            d.Surname = QString::fromUtf8(surname);
            d.City = QStringLiteral("Тула");
            facade.InsertDebtor(&d);
        }
    }
    void TearDown() override { Clock::setNow(std::nullopt); }

    std::unique_ptr<TSystemController> make()
    {
        return std::make_unique<TSystemController>(facade, &views, &views, &views, nullptr);
    }
    QStringList surnames()
    {
        QStringList list;
        for (int i = 0; i < views.dataSet->RecordCount(); ++i) {
            list << views.dataSet->Value(i, views.dataSet->FieldIndex(QStringLiteral("Surname"))).AsString();
        }
        return list;
    }
    void addCreditWithActiveDelay(int debtorId)
    {
        TCredit c;
        c.CreditSize = Currency::fromRubles(1000);
        c.CreditPeriod = 2;
        c.YearPercent = 10;
        c.PaymentDay = 11;
        c.ContractDate = DateToDateTime(QDate(2009, 2, 1));
        facade.InsertCredit(debtorId, &c);
        TPaymentScheduleItem row;
        row.PaymentDate = DateToDateTime(QDate(2009, 3, 11));
        row.Annua = row.MustBePaymentSum = Currency::fromRubles(500);
        facade.InsertScheduleRow(c.GetID(), &row);
    }

    QTemporaryDir dir;
    QString path;
    TDataAccessFacade facade;
    FakeViews views;
};

} // namespace

TEST_F(SystemControllerTest, CreationFillsTheWindow)
{
    TCompany company;
    company.CompanyName = QStringLiteral("ООО «Займ»");
    facade.SaveCompany(&company);
    addCreditWithActiveDelay(1);
    auto controller = make();
    ASSERT_NE(views.dataSet, nullptr);
    EXPECT_EQ(views.fileName, path);
    EXPECT_EQ(views.companyName, company.CompanyName);
    // Ordered by surname: Latin capitals sort before Cyrillic in the stored bytes.
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Smith"));
    EXPECT_EQ(views.dataSet->Column(views.dataSet->FieldIndex(QStringLiteral("Surname"))).Caption,
              QStringLiteral("Фамилия"));
    controller->LocateDebtor(views.dataSet, 1);
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Иванов"));
    EXPECT_EQ(views.shown.City, QStringLiteral("Тула")) << "details completed from the database";
    EXPECT_EQ(views.creditIds, std::vector<int>{1});
}

TEST_F(SystemControllerTest, FiltersReplaceEachOther)
{
    addCreditWithActiveDelay(3); // Петров
    facade.UpdateSchedulesDelay();
    auto controller = make();
    EXPECT_EQ(surnames().size(), 6);

    controller->FilterDebtorsByKind(1);
    EXPECT_EQ(surnames(), QStringList{QStringLiteral("Петров")});

    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"и", {QStringLiteral("Иванов"), QStringLiteral("Ильин")}},
        // Only the first, stored-capital letter matches: the engine does not upper-case Cyrillic.
        {"ив", {}},
        {"ИВ", {}},
        {"s", {QStringLiteral("Smith"), QStringLiteral("smirnov")}},
        {"smi", {QStringLiteral("Smith"), QStringLiteral("smirnov")}},
        {"я", {QStringLiteral("Яковлев")}},
        {"😀", {}},
        {"", {QStringLiteral("Smith"), QStringLiteral("smirnov"), QStringLiteral("Иванов"), QStringLiteral("Ильин"),
              QStringLiteral("Петров"), QStringLiteral("Яковлев")}},
    };
    for (const auto &c : cases) {
        controller->FilterDebtorsByName(QString::fromUtf8(c.typed));
        EXPECT_EQ(surnames(), c.expected) << c.typed;
    }
    controller->FilterDebtorsByName(QStringLiteral("и"));
    controller->FilterDebtorsByKind(-1); // typed text in the combo box: the filter stays
    EXPECT_EQ(surnames().size(), 2);
    controller->FilterDebtorsByKind(0);
    EXPECT_EQ(surnames().size(), 6);
}

TEST_F(SystemControllerTest, UpdateKeepsTheCurrentDebtor)
{
    auto controller = make();
    controller->LocateDebtor(views.dataSet, 3);
    TDebtor added;
    added.Surname = QStringLiteral("Абрамов");
    facade.InsertDebtor(&added);
    const int shows = views.debtorShows;
    controller->UpdateDebtors();
    EXPECT_EQ(controller->GetCurrentDebtorID(views.dataSet), 3);
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Петров"));
    EXPECT_EQ(views.debtorShows, shows + 1) << "one refresh per reopen";

    facade.DeleteDebtorByID(3);
    controller->UpdateDebtors();
    EXPECT_EQ(views.dataSet->RecNo(), 0);
    EXPECT_EQ(views.shown.Surname, QStringLiteral("Smith"));
}

TEST_F(SystemControllerTest, IndexingIsDueAfter24WholeHours)
{
    auto controller = make();
    const struct {
        int minutesAgo;
        bool runs;
    } cases[] = {{24 * 60 + 59, false}, {25 * 60, true}, {-25 * 60, true}, {60, false}};
    for (const auto &c : cases) {
        const QDateTime now(QDate(2009, 3, 10), QTime(9, 0));
        Clock::setNow(now.addSecs(-60LL * c.minutesAgo));
        facade.UpdateSchedulesDelay();
        Clock::setNow(now);
        const int before = views.indexingRuns;
        controller->UpdateSchedulesDelayIfStale();
        EXPECT_EQ(views.indexingRuns - before, c.runs ? 1 : 0) << c.minutesAgo;
    }
}

TEST_F(SystemControllerTest, TimerTickWaitsForTheOpenDialog)
{
    auto controller = make();
    EXPECT_EQ(controller->DelayTimer().interval(), 900000);
    EXPECT_TRUE(controller->DelayTimer().isActive());
    {
        TSystemController::TOperationGuard dialogOpen(*controller);
        QMetaObject::invokeMethod(&controller->DelayTimer(), "timeout", Qt::DirectConnection);
        EXPECT_EQ(views.indexingRuns, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(views.indexingRuns, 1) << "a fresh database has never been indexed";
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
