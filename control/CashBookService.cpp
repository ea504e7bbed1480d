#include "CashBookService.h"

#include "AuditLog.h"
#include "CashDeskService.h"
#include "Connection.h"
#include "DataAccessFacade.h"
#include "Exceptions.h"
#include "TypedFigures.h"

#include <QDate>
#include <QSet>

namespace quorvan {

namespace {

QString describeOrder(const TCashOrder &order)
{
    const QLocale c = QLocale::c();
    return QStringLiteral("%1 № %2 от %3\nСумма: %4\nОснование: %5\nЛицо: %6\nКорр. счёт: %7")
        .arg(order.Type == TCashOrder::Receipt ? QStringLiteral("ПКО") : QStringLiteral("РКО"))
        .arg(order.OrderNumber)
        .arg(DateTimeToQDateTime(order.OrderDate).toString(QStringLiteral("dd.MM.yyyy HH:mm")),
             order.Amount.toDisplayString(c), order.Basis, order.Person, order.Account);
}

QString describeLimits(const QList<TCashLimitRow> &limits)
{
    QStringList lines;
    for (const TCashLimitRow &row : limits) {
        lines
            << QStringLiteral("Лимит кассы с %1: %2").arg(DayText(row.From), row.Amount.toDisplayString(QLocale::c()));
    }
    return lines.join(u'\n');
}

} // namespace

TCashBookService::TCashBookService(TDataAccessFacade &facade, TActor actor)
    : m_facade(facade), m_actor(std::move(actor)), m_store(facade.Connection)
{
}

QString TCashBookService::OrderProblem(const TCashOrderRequest &request)
{
    if (request.Amount < Currency::Kopeck || request.Amount.raw() % 100 != 0) {
        return QStringLiteral(
            "Сумма ордера — не меньше 0,01 ₽, в целых копейках.");
    }
    if (request.Basis.simplified().isEmpty()) {
        return QStringLiteral("Укажите основание ордера.");
    }
    if (request.Person.simplified().isEmpty()) {
        return request.Type == TCashOrder::Receipt ? QStringLiteral("Укажите, от кого приняты деньги.")
                                                   : QStringLiteral("Укажите, кому выданы деньги.");
    }
    if (request.Account.simplified().isEmpty()) {
        return QStringLiteral("Укажите корреспондирующий счёт (например, 51 — с расчётного счёта).");
    }
    return QString();
}

TCashOrder TCashBookService::AddOrder(const TCashOrderRequest &request, TDateTime now)
{
    TAccess::Require(m_facade.Connection, m_actor,
                     request.Type == TCashOrder::Receipt ? TRight::TakePayments : TRight::IssueCash);
    if (const QString problem = OrderProblem(request); !problem.isEmpty()) {
        throw Exception(problem);
    }
    TCashOrder order;
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        order = TCashOrder{request.Type,
                           request.Type == TCashOrder::Receipt ? m_store.TakeReceiptNumber()
                                                               : TCashDeskStore(m_facade.Connection).TakeOrderNumber(),
                           now,
                           request.Basis.simplified(),
                           request.Person.simplified(),
                           request.Account.simplified(),
                           request.Amount,
                           m_actor.Login};
        m_store.InsertOrder(order);
        TAuditLog(m_facade.Connection, m_actor)
            .Record(AuditOp::CashOrder, QStringLiteral("Кассовый ордер"),
                    (order.Type == TCashOrder::Receipt ? QStringLiteral("ПКО ") : QStringLiteral("РКО "))
                        + QString::number(order.OrderNumber),
                    -1, QString(), describeOrder(order));
        transaction.commit();
    });
    return order;
}

void TCashBookService::SaveStart(const TCashBookStart &start)
{
    TAccess::Require(m_facade.Connection, m_actor, TRight::EditCompany);
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        // Every later opening balance is worked out from this one: changing it would change sheets
        // already printed and signed.
        if (const std::optional<TCashBookStart> stored = m_store.LoadStart()) {
            throw Exception(QStringLiteral("Остаток кассы на начало ведения книги уже введён: %1 на %2. Его не "
                                           "меняют: ошибку исправляют приходным или расходным ордером.")
                                .arg(stored->Amount.toCurrencyString(QLocale()), DayText(stored->Date)));
        }
        if (start.Amount < Currency() || start.Amount.raw() % 100 != 0) {
            throw Exception(QStringLiteral("Остаток кассы — не меньше нуля, в целых копейках."));
        }
        m_store.SaveStart(start);
        TAuditLog(m_facade.Connection, m_actor)
            .Record(AuditOp::CashBookSettings, QStringLiteral("Кассовая книга"), QString(), -1, QString(),
                    QStringLiteral("Остаток на начало ведения книги %1: %2")
                        .arg(DayText(start.Date), start.Amount.toDisplayString(QLocale::c())));
        transaction.commit();
    });
}

void TCashBookService::SaveLimits(const QList<TCashLimitRow> &limits)
{
    TAccess::Require(m_facade.Connection, m_actor, TRight::EditCompany);
    for (const TCashLimitRow &row : limits) {
        if (row.Amount < Currency()) {
            throw Exception(QStringLiteral("Лимит кассы с %1 меньше нуля.").arg(DayText(row.From)));
        }
    }
    RunRetrying(m_facade.Connection, [&] {
        TTransaction transaction(m_facade.Connection);
        const QString before = describeLimits(m_store.LoadLimits());
        m_store.SaveLimits(limits);
        TAuditLog(m_facade.Connection, m_actor)
            .RecordChange(AuditOp::CashBookSettings, QStringLiteral("Лимит кассы"), QString(), -1, before,
                          describeLimits(limits));
        transaction.commit();
    });
}

TCashBookSheet TCashBookService::Sheet(TDateTime day)
{
    std::optional<TCashBookStart> start = m_store.LoadStart();
    const bool startMissing = !start;
    if (!start) {
        start = TCashBookStart{0, Currency()};
    }
    const TDateTime dayStart = DateOf(day);
    const TDateTime startDay = DateOf(start->Date);
    if (dayStart < startDay) {
        throw Exception(QStringLiteral("Кассовая книга ведётся с %1.").arg(DayText(startDay)));
    }
    TCashBookSheet sheet;
    sheet.Day = dayStart;
    sheet.StartMissing = startMissing;
    // The opening is the start's balance and every movement since: each day's opening is the day
    // before's closing by construction.
    const QDate yearStart(DateTimeToDate(dayStart).year(), 1, 1);
    QSet<qint64> daysWithOrders;
    sheet.Opening = start->Amount;
    for (const TCashMovement &movement : m_store.Movements(startDay, dayStart)) {
        sheet.Opening += movement.Received - movement.Issued;
        if (DateTimeToDate(movement.Moment) >= yearStart) {
            daysWithOrders.insert(DateTimeToDate(movement.Moment).toJulianDay());
        }
    }
    // Sheets are numbered through the year from the first day with orders, also for a year the
    // book started in mid-way.
    if (DateTimeToDate(startDay) > yearStart) {
        for (const TCashMovement &movement : m_store.Movements(DateToDateTime(yearStart), startDay)) {
            daysWithOrders.insert(DateTimeToDate(movement.Moment).toJulianDay());
        }
    }
    // Whether an order was written this day, also one undone since: a sheet once numbered keeps it.
    bool anyOrder = false;
    for (const TCashDayEntry &entry : TCashDeskStore(m_facade.Connection).CashDay(dayStart)) {
        anyOrder = anyOrder || entry.Type != TCashDayEntry::ReversedReceipt || DateOf(entry.Moment) == dayStart;
        TCashBookLine line{entry.Type, entry.OrderNumber, entry.Person, entry.Account, {}, {}, QString()};
        if (entry.Type == TCashDayEntry::Receipt) {
            line.Received = entry.Amount;
            sheet.Received += entry.Amount;
        } else if (entry.Type == TCashDayEntry::Expense) {
            line.Issued = entry.Amount;
            sheet.Issued += entry.Amount;
        } else {
            // A receipt undone this day, marked as corrected and outside the totals, as the cash day
            // shows it.
            line.Note =
                QStringLiteral("исправлено: ПКО от %1 отменён, %2").arg(DayText(entry.Moment), entry.Reason.trimmed());
            line.Received = entry.Amount;
        }
        sheet.Lines.append(line);
    }
    // A receipt of this day undone later stays on this day's sheet too: a corrected entry of a
    // sheet is kept, not erased; no total counts it.
    for (const TCashDayEntry &entry : m_store.ReceiptsUndoneLater(dayStart)) {
        anyOrder = true;
        sheet.Lines.append(
            {entry.Type,
             entry.OrderNumber,
             entry.Person,
             QString(),
             entry.Amount,
             {},
             QStringLiteral("исправлено %1: ПКО отменён, %2").arg(DayText(entry.Moment), entry.Reason.trimmed())});
    }
    sheet.Closing = sheet.Opening + sheet.Received - sheet.Issued;
    if (anyOrder) {
        daysWithOrders.insert(DateTimeToDate(dayStart).toJulianDay());
        sheet.SheetNumber = int(daysWithOrders.size());
    }
    for (const TCashLimitRow &row : m_store.LoadLimits()) {
        if (DateOf(row.From) <= dayStart) {
            sheet.Limit = row.Amount;
        }
    }
    if (sheet.Limit > Currency() && sheet.Closing > sheet.Limit) {
        sheet.Excess = sheet.Closing - sheet.Limit;
    }
    return sheet;
}

} // namespace quorvan
