// The game's rules through its model: points, the exact ten-percent limit, the texts and the
// rounds that cannot start.

#include "Game.h"

#include "DateTime.h"
#include "Exceptions.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <vector>

namespace quorvan::test {
namespace {

// Hands out one credit of a known size, or none.
struct FixedVisitor : IDebtorsGameVisitor {
    bool hasCredit = true;
    Currency size = Currency::fromRubles(90000);
    // Counts requests, including those that yield no credit, so a test can show that a refused bet
    // does not ask for one.
    int calls = 0;
    bool GetRandomDebtorCredit(TDebtor *debtor, TCredit *credit) override
    {
        ++calls;
        if (!hasCredit) {
            return false;
        }
        debtor->SetID(7);
        debtor->Surname = QStringLiteral("Иванова");
        debtor->Name = QStringLiteral("Мария");
        debtor->PatronymicName = QStringLiteral("Петровна");
        credit->CreditSize = size;
        credit->ContractDate = DateToDateTime(QDate(2009, 2, 1));
        return true;
    }
};

class GameTest : public ::testing::Test {
protected:
    // The expected texts have a decimal comma, as in 10,0, so the default locale is fixed here
    // instead of depending on the machine; TearDown puts the system locale back for other tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    FixedVisitor visitor;
    int sex = 0;
    // Reads sex at each call through this, so a test can change the answer after the fixture is
    // built.
    TGame::TSexOf sexOf = [this](const QString &) { return sex; };
};

struct RoundCase {
    const char *name;
    std::int64_t bet;
    Currency creditSize;
    std::int64_t guess;
    std::int64_t score;
    bool won;
    const char *error;
};

TEST_F(GameTest, OneRoundAsTheRulesCountIt)
{
    // The error is the distance to the credit divided by the guess: 10000 / 100000 = 10,0 %, but
    // guessing 90000 for 100000 gives 10000 / 90000 = 11,1 %. The limit is tested before rounding,
    // so 89999.99 against 100000 is 10.00001 % and loses. A win pays twice the bet: 1000 − 200 +
    // 400 = 1200.
    const std::vector<RoundCase> cases = {
        {"lost bet stays taken", 200, Currency::fromRubles(100000), 50000, 800, false, "100,0"},
        {"won bet comes back doubled", 200, Currency::fromRubles(100000), 100000, 1200, true, "0,0"},
        {"whole score may be bet", 1000, Currency::fromRubles(100000), 100000, 2000, true, "0,0"},
        {"bet of 0 plays for nothing", 0, Currency::fromRubles(100000), 100000, 1000, true, "0,0"},
        {"exactly 10 % below the guess wins", 200, Currency::fromRubles(90000), 100000, 1200, true, "10,0"},
        {"exactly 10 % above the guess wins", 200, Currency::fromRubles(110000), 100000, 1200, true, "10,0"},
        {"a kopeck past 10 % loses though shown as 10,0", 200, Currency::fromRaw(899999900), 100000, 800, false,
         "10,0"},
        {"guess below the credit is measured against the guess", 200, Currency::fromRubles(100000), 90000, 800, false,
         "11,1"},
    };
    for (const RoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        visitor.size = c.creditSize;
        // A new game each time, so a case starts from StartScore and not from the score the last
        // one left.
        TGame game(&visitor, sexOf);
        ASSERT_TRUE(game.PlaceBet(c.bet));
        // The bet leaves the score at once, before the guess, so a loss needs no further change.
        EXPECT_EQ(game.Score, TGame::StartScore - c.bet);
        EXPECT_EQ(game.State, TGame::gsGuess);
        ASSERT_TRUE(game.Answer(c.guess));
        EXPECT_EQ(game.Score, c.score);
        EXPECT_EQ(game.Won, c.won);
        EXPECT_EQ(game.State, TGame::gsResult);
        EXPECT_TRUE(game.TaskText.endsWith(QStringLiteral("Вы ошиблись на %1%.").arg(QString::fromUtf8(c.error))))
            << game.TaskText.toStdString();
    }
}

TEST_F(GameTest, TextsNameTheDebtorWithTheVerbOfTheirSex)
{
    struct {
        int sex;
        // Just 1 gives the masculine verb; 0, 2 and −1 fall to the feminine.
        const char *verb;
    } const cases[] = {{1, "взял"}, {0, "взяла"}, {2, "взяла"}, {-1, "взяла"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sex);
        sex = c.sex;
        const QString verb = QString::fromUtf8(c.verb);
        TGame game(&visitor, sexOf);
        EXPECT_EQ(game.TaskText, QStringLiteral("Сделайте ставку."));
        EXPECT_EQ(game.PromptText, QStringLiteral("Ставка:"));
        game.PlaceBet(100);
        EXPECT_EQ(game.TaskText,
                  QStringLiteral("01.02.2009 года Иванова Мария %1 кредит.\n\rУгадайте сумму кредита.").arg(verb));
        EXPECT_EQ(game.PromptText, QStringLiteral("Ваш ответ:"));
        game.Answer(100000);
        EXPECT_EQ(game.TaskText,
                  QStringLiteral("Иванова Мария %1 кредит на сумму 90000 руб.\n\rВы ошиблись на 10,0%.").arg(verb));
        game.NewRound();
        EXPECT_EQ(game.State, TGame::gsBet);
        EXPECT_EQ(game.TaskText, QStringLiteral("Сделайте ставку."));
    }
}

TEST_F(GameTest, RefusedMovesChangeNothing)
{
    TGame game(&visitor, sexOf);
    int changes = 0;
    game.OnChange = [&changes](TGame *) { ++changes; };
    EXPECT_FALSE(game.PlaceBet(1001)) << "a bet above the score";
    EXPECT_FALSE(game.PlaceBet(-1));
    EXPECT_FALSE(game.Answer(100000)) << "no round is running";
    EXPECT_EQ(game.Score, 1000);
    EXPECT_EQ(game.State, TGame::gsBet);
    // Both bets were refused on the number alone, before a credit was requested.
    EXPECT_EQ(visitor.calls, 0);

    ASSERT_TRUE(game.PlaceBet(200));
    const int afterBet = changes;
    // A guess of 0 would also be the divisor of the error.
    EXPECT_FALSE(game.Answer(0)) << "no credit is of 0 rubles";
    EXPECT_EQ(game.State, TGame::gsGuess);
    EXPECT_EQ(game.Score, 800);
    EXPECT_EQ(changes, afterBet);
}

TEST_F(GameTest, WithoutACreditTheRoundDoesNotStartAndTheBetStays)
{
    visitor.hasCredit = false;
    TGame game(&visitor, sexOf);
    int changes = 0;
    game.OnChange = [&changes](TGame *) { ++changes; };
    EXPECT_FALSE(game.PlaceBet(300));
    EXPECT_EQ(game.Score, 1000);
    // The draw fails after a valid bet, so the score, the bet and the state must all read as if no
    // bet had been made.
    EXPECT_EQ(game.Bet, 0);
    EXPECT_EQ(game.State, TGame::gsBet);
    EXPECT_TRUE(game.TaskText.startsWith(QStringLiteral("Угадывать пока нечего"))) << game.TaskText.toStdString();
    EXPECT_EQ(changes, 1) << "the window shows why";
}

TEST_F(GameTest, ADeclensionFailureCostsNoPoints)
{
    TGame game(&visitor, [](const QString &) -> int { throw EAbort(); });
    // The lookup of the sex throws while the bet is being placed. The points must still be there
    // afterwards, so the bet may not stay taken when an exception passes through.
    EXPECT_THROW(game.PlaceBet(200), EAbort);
    EXPECT_EQ(game.Score, 1000);
    EXPECT_EQ(game.State, TGame::gsBet);
}

TEST_F(GameTest, CreditSizeInWholeRublesHalvesToEven)
{
    // Raw 900005000 is 90000.5, a tie that goes to the even 90000; 900015000 is 90001.5 and goes
    // to 90002. One raw unit off the tie, as in the last two lines, rounding is to the nearest.
    EXPECT_EQ(TGame::WholeRubles(Currency::fromRaw(900005000)), 90000);
    EXPECT_EQ(TGame::WholeRubles(Currency::fromRaw(900015000)), 90002);
    EXPECT_EQ(TGame::WholeRubles(Currency::fromRaw(900015001)), 90002);
    EXPECT_EQ(TGame::WholeRubles(Currency::fromRaw(900004999)), 90000);
}

} // namespace
} // namespace quorvan::test
