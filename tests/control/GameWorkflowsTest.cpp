// The extras seen from the controller: the game's random credits and the map search for the
// debtor under the grid cursor.

#include "ControllerFixture.h"

#include "YandexMapsLauncher.h"

#include <QUrl>
#include <QUrlQuery>
#include <set>

namespace quorvan::test {
namespace {

struct RecordingOpener : IUrlOpener {
    QStringList opened;
    bool OpenUrl(const QString &url) override
    {
        opened << url;
        return opens;
    }
    bool opens = true;
};

class GameWorkflowsTest : public SystemControllerTest {
protected:
    int addCredit(int debtorId, std::int64_t rubles)
    {
        TCredit c;
        c.CreditSize = Currency::fromRubles(rubles);
        c.CreditPeriod = 12;
        c.YearPercent = 10;
        c.PaymentDay = 5;
        c.ContractDate = DateToDateTime(QDate(2008, 6, 1));
        facade.InsertCredit(debtorId, &c);
        return c.GetID();
    }
};

TEST_F(GameWorkflowsTest, NoCreditToPickMeansFalse)
{
    auto controller = make();
    TDebtor debtor;
    TCredit credit;
    EXPECT_FALSE(controller->ExtrasDesk().GetRandomDebtorCredit(&debtor, &credit)) << "debtors without credits";
    EXPECT_FALSE(controller->ExtrasDesk().GetRandomDebtorCredit(nullptr, &credit));

    TDataAccessFacade empty;
    const QString emptyPath = dir.filePath(QStringLiteral("empty.qdb"));
    CreateEmptyDatabase(emptyPath);
    empty.Connection.Open(emptyPath);
    FakeViews emptyViews;
    TSystemController emptyController(empty, &emptyViews, &emptyViews, &emptyViews, nullptr);
    EXPECT_FALSE(emptyController.ExtrasDesk().GetRandomDebtorCredit(&debtor, &credit)) << "no debtors at all";
}

TEST_F(GameWorkflowsTest, RoundsInQuickSuccessionPickDifferentCredits)
{
    std::set<int> stored;
    for (int debtorId = 1; debtorId <= 6; ++debtorId) {
        for (int k = 1; k <= 3; ++k) {
            stored.insert(addCredit(debtorId, 10000 * debtorId + k));
        }
    }
    auto controller = make();
    std::set<int> picked;
    for (int round = 0; round < 60; ++round) {
        TDebtor debtor;
        TCredit credit;
        ASSERT_TRUE(controller->ExtrasDesk().GetRandomDebtorCredit(&debtor, &credit));
        ASSERT_EQ(stored.count(credit.GetID()), 1u);
        EXPECT_EQ(credit.CreditSize.raw() / Currency::Scale / 10000, debtor.GetID()) << "the credit is the debtor's";
        EXPECT_FALSE(debtor.Surname.isEmpty());
        picked.insert(credit.GetID());
    }
    EXPECT_GT(picked.size(), 3u);
}

TEST_F(GameWorkflowsTest, PlayGameLendsTheControllerAsTheVisitor)
{
    auto controller = make();
    IDebtorsGameVisitor *given = nullptr;
    views.game = [&given](IDebtorsGameVisitor *visitor) { given = visitor; };
    controller->ExtrasDesk().PlayGame();
    EXPECT_EQ(given, static_cast<IDebtorsGameVisitor *>(&controller->ExtrasDesk()));
}

TEST_F(GameWorkflowsTest, MapSearchesTheCurrentDebtorsAddress)
{
    TDebtor debtor;
    debtor.SetID(1);
    facade.LoadDebtor(&debtor);
    debtor.City = QStringLiteral("Тула");
    debtor.Street = QStringLiteral("ул. Мира & Труда");
    debtor.Building.clear();
    debtor.Region = QStringLiteral("Тульская обл.");
    debtor.Flat = QStringLiteral("12");
    facade.UpdateDebtor(&debtor);

    RecordingOpener opener;
    TYandexMapsLauncher launcher(opener);
    auto controller = make();
    controller->ExtrasDesk().SetMapLauncher(&launcher);
    controller->LocateDebtor(views.dataSet, 1);
    controller->ExtrasDesk().OpenMap();
    ASSERT_EQ(opener.opened.size(), 1);
    const QUrlQuery query(QUrl(opener.opened.first(), QUrl::StrictMode));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
              QStringLiteral("Тула ул. Мира & Труда "));
    EXPECT_TRUE(views.statusLines.last().startsWith(QStringLiteral("Адрес должника открыт")))
        << "the browser may open behind";

    opener.opens = false; // no browser set up: silence looked like a command that did nothing
    controller->ExtrasDesk().OpenMap();
    EXPECT_EQ(views.statusLines.last(),
              QStringLiteral("Не удалось открыть карту: на компьютере не настроен браузер для веб-адресов."));
    opener.opened.clear();

    controller->FilterDebtorsByName(QStringLiteral("Щ")); // nobody: no current debtor
    ASSERT_EQ(views.dataSet->RecordCount(), 0);
    controller->ExtrasDesk().OpenMap();
    EXPECT_TRUE(opener.opened.isEmpty()) << "nothing opened without a current debtor";
}

} // namespace
} // namespace quorvan::test
