#include "Game.h"

#include "DateTime.h"

#include <QLocale>

namespace quorvan {

namespace {
const QString MasculineVerb = QStringLiteral("взял");
const QString FeminineVerb = QStringLiteral("взяла");

// Both amounts are never negative here: sizes are stored positive and guesses are typed digits.
std::int64_t distance(Currency a, Currency b)
{
    return a > b ? (a - b).raw() : (b - a).raw();
}
} // namespace

TGame::TGame(IDebtorsGameVisitor *visitor, TSexOf sexOf) : m_visitor(visitor), m_sexOf(std::move(sexOf))
{
    NewRound();
}

void TGame::NewRound()
{
    State = gsBet;
    TaskText = QStringLiteral("Сделайте ставку.");
    PromptText = QStringLiteral("Ставка:");
    changed();
}

bool TGame::PlaceBet(std::int64_t points)
{
    if (State != gsBet || points < 0 || points > Score) {
        return false;
    }
    // The round is prepared aside and taken over only when it is complete: a missing credit or a
    // failing declension library must not cost the player the bet.
    TDebtor debtor;
    TCredit credit;
    if (!m_visitor || !m_visitor->GetRandomDebtorCredit(&debtor, &credit)) {
        Bet = 0;
        TaskText = QStringLiteral("Угадывать пока нечего.\nСтавка осталась у вас.");
        changed();
        return false;
    }
    const QString verb = verbOf(debtor);
    Bet = points;
    Score -= points;
    State = gsGuess;
    Debtor = debtor;
    Credit = credit;
    TaskText = QStringLiteral("%1 года %2 %3 кредит.\n\rУгадайте сумму кредита.")
                   .arg(QLocale().toString(DateTimeToDate(Credit.ContractDate), QLocale::ShortFormat),
                        Debtor.Surname + QLatin1Char(' ') + Debtor.Name, verb);
    CreditSize = Credit.CreditSize;
    PromptText = QStringLiteral("Ваш ответ:");
    changed();
    return true;
}

bool TGame::Answer(std::int64_t rubles)
{
    if (State != gsGuess || rubles <= 0) {
        return false;
    }
    const QString verb = verbOf(Debtor);
    Guess = Currency::fromRubles(rubles);
    Won = WithinTenPercent(CreditSize, Guess);
    if (Won) {
        Score += 2 * Bet;
    }
    State = gsResult;
    TaskText = QStringLiteral("%1 %2 кредит на сумму %3 руб.\n\rВы ошиблись на %4%.")
                   .arg(Debtor.Surname + QLatin1Char(' ') + Debtor.Name, verb, QString::number(WholeRubles(CreditSize)),
                        ErrorPercentText(CreditSize, Guess));
    changed();
    return true;
}

bool TGame::WithinTenPercent(Currency creditSize, Currency guess)
{
    if (guess.raw() <= 0) {
        return false;
    }
    // |guess − size| ≤ guess ÷ 10 on whole raw units: 10·d ≤ g holds exactly when d ≤ ⌊g ÷ 10⌋,
    // and neither side can overflow.
    return distance(creditSize, guess) <= guess.raw() / 10;
}

QString TGame::ErrorPercentText(Currency creditSize, Currency guess, const QLocale &locale)
{
    if (guess.raw() <= 0) {
        return QString();
    }
    // Tenths of a percent = 1000·d ÷ g, by long division so that large amounts cannot overflow.
    const std::int64_t g = guess.raw();
    std::int64_t remainder = distance(creditSize, guess);
    std::int64_t tenths = remainder / g * 1000;
    remainder %= g;
    std::int64_t fraction = 0;
    for (int digit = 0; digit < 3; ++digit) {
        remainder *= 10;
        fraction = fraction * 10 + remainder / g;
        remainder %= g;
    }
    tenths += fraction;
    if (remainder >= g - remainder) {
        ++tenths;
    }
    return QString::number(tenths / 10) + locale.decimalPoint() + QString::number(tenths % 10);
}

std::int64_t TGame::WholeRubles(Currency amount)
{
    const std::int64_t raw = amount.raw();
    std::int64_t whole = raw / Currency::Scale;
    std::int64_t rest = raw % Currency::Scale;
    if (rest < 0) {
        rest += Currency::Scale;
        --whole;
    }
    if (rest > Currency::Scale / 2 || (rest == Currency::Scale / 2 && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

QString TGame::verbOf(const TDebtor &debtor) const
{
    return m_sexOf && m_sexOf(debtor.PatronymicName) == 1 ? MasculineVerb : FeminineVerb;
}

void TGame::changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

} // namespace quorvan
