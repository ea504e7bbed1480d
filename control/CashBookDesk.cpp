// The cash desk's own orders: the window asks, the cash book service writes.

#include "CashBookDesk.h"

#include "SystemController.h"

#include "CashBookService.h"
#include "DataAccessFacade.h"

namespace quorvan {

void TCashBookDesk::AddReceiptOrder()
{
    addOrder(true);
}

void TCashBookDesk::AddExpenseOrder()
{
    addOrder(false);
}

void TCashBookDesk::addOrder(bool receipt)
{
    TSystemController::TOperationGuard busy(m_main);
    TCashBookService service(m_facade, m_actor);
    // The right is asked before the window opens: nobody types an order he cannot give.
    TAccess::Require(m_facade.Connection, m_actor, receipt ? TRight::TakePayments : TRight::IssueCash);
    TCashOrderRequest request;
    request.Type = receipt ? TCashOrder::Receipt : TCashOrder::Expense;
    if (!m_dialogs || !m_dialogs->ExecuteCashOrder(request)) {
        return;
    }
    const TCashOrder order = service.AddOrder(request, Clock::Now());
    // No credit changed: the views that show the desk's cash are told, no delays indexed again.
    m_main.OfficeChanged(TSystemController::TChange::Credits);
    m_dialogs->ShowDone(QStringLiteral("%1 № %2 на %3 записан в кассовую книгу.")
                            .arg(receipt ? QStringLiteral("Приходный ордер") : QStringLiteral("Расходный ордер"))
                            .arg(order.OrderNumber)
                            .arg(order.Amount.toCurrencyString(QLocale())),
                        QStringLiteral("Касса"));
}

void TCashBookDesk::EditCashBookSettings()
{
    TSystemController::TOperationGuard busy(m_main);
    TAccess::Require(m_facade.Connection, m_actor, TRight::EditCompany);
    TCashBookService service(m_facade, m_actor);
    const bool hadStart = service.Start().has_value();
    std::optional<TCashBookStart> start = service.Start();
    QList<TCashLimitRow> limits = service.Limits();
    if (!m_dialogs || !m_dialogs->ExecuteCashBookSettings(start, limits)) {
        return;
    }
    if (!hadStart && start) {
        service.SaveStart(*start);
    }
    service.SaveLimits(limits);
}

} // namespace quorvan
