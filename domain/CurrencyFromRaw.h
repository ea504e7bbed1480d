#pragma once

#include "Currency.h"
#include "ExtendedReal.h"

namespace quorvan {

// A computed raw value (amount × 10 000) rounded half to even to the raw unit. Apart from both
// types, so that the extended format needs nothing of the money type.
inline Currency CurrencyFromRaw(const TExtended &raw)
{
    return Currency::fromRaw(RoundHalfEven(raw));
}

} // namespace quorvan
