#include "CreditInput.h"

#include "ScheduleArithmetic.h"

#include <limits>

namespace quorvan {

const QString TCreditInput::InvalidMessage = QStringLiteral("Данные кредита введены не верно.");
const QString TCreditInput::TooLargeMessage =
    QStringLiteral("Слишком большие размер, срок или ставка кредита: суммы графика не поместятся в расчёт.");

namespace {

constexpr char16_t Backspace = 8, CtrlC = 3, CtrlV = 22;

// A schedule's figures all stay below the credit size times (monthly rate × months + 1): the
// annuity is below size × (rate + 1 / months), and the months sum it up. Refusing what could pass
// the money type's range keeps every sum exact instead of wrapping.
bool fitsTheMoneyType(Currency size, int period, int yearPercent)
{
    const long double rate = static_cast<long double>(yearPercent) / 1200.0L;
    const long double bound = static_cast<long double>(size.raw()) * (rate * period + 1.0L);
    return bound < static_cast<long double>(std::numeric_limits<std::int64_t>::max()) / 4.0L;
}

} // namespace

bool TCreditInput::parseInt(const QString &text, int &value, const QLocale &locale)
{
    bool ok = false;
    const int parsed = locale.toInt(text, &ok);
    if (ok) {
        value = parsed;
    }
    return ok;
}

TCreditInputCheck TCreditInput::Check(const TCreditInputTexts &texts, const QLocale &locale)
{
    TCreditInputCheck result;
    result.Message = InvalidMessage;
    if (texts.ContractNumber.isEmpty() || texts.ContractDate == 0) {
        return result;
    }
    const std::optional<Currency> size = Currency::parse(texts.CreditSize, locale);
    int period = 0, percent = 0, day = 0;
    if (!size || !parseInt(texts.CreditPeriod, period, locale) || !parseInt(texts.YearPercent, percent, locale)
        || !parseInt(texts.PaymentDay, day, locale)) {
        return result;
    }
    const bool dayInRange = day >= 1 && day <= 28;
    result.DayNote = dayInRange ? TPaymentDayNote::Normal : TPaymentDayNote::OutOfRange;
    if (!dayInRange) {
        return result;
    }
    if (*size < Currency() || period < 0 || percent < 0) {
        return result; // the key filters keep signs out; a pasted one is still refused
    }
    if (period > MaxCreditPeriod || !fitsTheMoneyType(*size, period, percent)) {
        result.Message = TooLargeMessage;
        return result;
    }
    TCredit terms;
    terms.CreditSize = *size;
    terms.CreditPeriod = period;
    terms.YearPercent = percent;
    terms.PaymentDay = day;
    terms.ContractDate = texts.ContractDate;
    const QString arithmetic = ScheduleTermsProblem(terms);
    if (!arithmetic.isEmpty()) {
        result.Message = QStringLiteral("Такие условия кредита не рассчитать: %1.").arg(arithmetic);
        return result;
    }
    result.Valid = true;
    result.Message.clear();
    return result;
}

bool TCreditInput::Store(const TCreditInputTexts &texts, TCredit *credit, const QLocale &locale)
{
    if (!credit) {
        return false;
    }
    const std::optional<Currency> size = Currency::parse(texts.CreditSize, locale);
    if (!size) {
        return false;
    }
    credit->CreditSize = *size;
    if (!parseInt(texts.CreditPeriod, credit->CreditPeriod, locale)
        || !parseInt(texts.YearPercent, credit->YearPercent, locale)
        || !parseInt(texts.PaymentDay, credit->PaymentDay, locale)) {
        return false;
    }
    credit->ContractNumber = texts.ContractNumber;
    credit->ContractDate = texts.ContractDate;
    return true;
}

bool TCreditInput::AcceptsWholeNumberKey(QChar typed)
{
    const char16_t c = typed.unicode();
    return (c >= u'0' && c <= u'9') || c == Backspace || c == CtrlC || c == CtrlV;
}

bool TCreditInput::AcceptsSizeKey(QChar &typed, const QLocale &locale)
{
    const QString point = locale.decimalPoint();
    if ((typed == QLatin1Char(',') || typed == QLatin1Char('.')) && point.size() == 1) {
        typed = point.at(0);
    }
    return AcceptsWholeNumberKey(typed) || (point.size() == 1 && typed == point.at(0));
}

} // namespace quorvan

namespace quorvan {

TScheduleTotals ScheduleTotals(const TPaymentSchedule &schedule)
{
    TScheduleTotals totals;
    for (const auto &row : schedule) {
        if (row->Deleted) {
            continue;
        }
        totals.TotalToRepay += row->Annua;
        totals.Overpayment += row->CreditPercents;
        totals.LastDueDate = std::max(totals.LastDueDate, row->PaymentDate);
    }
    return totals;
}

} // namespace quorvan
