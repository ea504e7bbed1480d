#pragma once

#include "Desk.h"

namespace quorvan {

// "Касса": the orders that are neither a payment nor a credit paid out, and the cash book's start
// and limit.
class TCashBookDesk : public TDesk {
public:
    explicit TCashBookDesk(TSystemController &main) : TDesk(main) {}

    void AddReceiptOrder();
    void AddExpenseOrder();
    void EditCashBookSettings();

private:
    void addOrder(bool receipt);
};

} // namespace quorvan
