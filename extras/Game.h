#pragma once

#include "DomainObjects.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace quorvan {

// Where the game takes its credits from; the application controller answers from the database.
class IDebtorsGameVisitor {
public:
    virtual ~IDebtorsGameVisitor() = default;
    // Fills both objects with a random debtor and one of its credits; false when there is none.
    virtual bool GetRandomDebtorCredit(TDebtor *debtor, TCredit *credit) = 0;
};

// The guessing game without its window: bet points, learn who took a credit and when, guess its
// size. Every change ends with the change callback, from which the window redraws itself.
class TGame {
public:
    enum TState { gsBet = 0, gsGuess = 1, gsResult = 2 };

    // 1 for a masculine name (the declension library's GetSex); may throw to end the action.
    using TSexOf = std::function<int(const QString &name)>;

    static constexpr std::int64_t StartScore = 1000;

    TGame(IDebtorsGameVisitor *visitor, TSexOf sexOf);

    void NewRound();
    // False (and nothing changes) for a bet outside 0 … Score, or when there is no credit to guess.
    bool PlaceBet(std::int64_t points);
    // False (and nothing changes) for an answer of 0, which no credit could be, or outside a round.
    bool Answer(std::int64_t rubles);

    // The error of a guess, measured against the guess: |1 − size ÷ guess|. Computed on the
    // integers, so exactly a tenth counts as a win.
    static bool WithinTenPercent(Currency creditSize, Currency guess);
    // The error × 100 with one decimal, rounded half up, the locale's decimal separator ("11,1").
    static QString ErrorPercentText(Currency creditSize, Currency guess, const QLocale &locale = QLocale());
    // Whole rubles, halves to even.
    static std::int64_t WholeRubles(Currency amount);

    std::int64_t Score = StartScore;
    std::int64_t Bet = 0;
    Currency Guess;
    Currency CreditSize;
    TState State = gsBet;
    bool Won = false;
    QString TaskText;
    QString PromptText;
    TDebtor Debtor;
    TCredit Credit;
    std::function<void(TGame *game)> OnChange;

private:
    QString verbOf(const TDebtor &debtor) const;
    void changed();

    IDebtorsGameVisitor *m_visitor;
    TSexOf m_sexOf;
};

} // namespace quorvan
