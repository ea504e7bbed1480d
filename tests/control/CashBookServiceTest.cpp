// The cash book over a week of the desk's work, on both engines: payments, credits paid out in
// cash and by transfer, the book's own orders and a receipt undone. Each day opens with the day
// before's closing, opening + received − issued = closing, and the cash day's totals agree; the
// orders share the numbering of receipts and of expense orders; the start is typed once.

#include "CashBookService.h"
#include "AuditStore.h"
#include "CashDeskService.h"
#include "DatabaseCheck.h"
#include "DebtorService.h"
#include "PaymentService.h"
#include "ReportService.h"
#include "ScheduleArithmetic.h"
#include "StorageFixture.h"
#include "UserService.h"

using namespace quorvan;
using namespace quorvan::test;

namespace {

TDateTime on(int month, int day, int hour = 10)
{
    return QDateTimeToDateTime(QDateTime(QDate(2009, month, day), QTime(hour, 0)));
}

class CashBookServiceTest : public EngineStorageTest {
protected:
    TCredit issue(int debtorId, Currency size, TDateTime moment, TIssueMethod method = TIssueMethod::Cash)
    {
        Clock::SetNow(DateTimeToQDateTime(moment));
        TCredit c;
        c.CreditSize = size;
        c.YearPercent = 12;
        c.CreditPeriod = 6;
        c.PaymentDay = DateTimeToDate(moment).day();
        c.ContractNumber = QStringLiteral("КК-%1").arg(++m_contracts);
        c.ContractDate = DateOf(moment);
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, &c, c.ContractDate);
        TDebtorService(facade).AddCredit(debtorId, &c, &schedule, nullptr, method);
        return c;
    }
    TPaymentHistoryItem pay(const TCredit &c, int rubles, TDateTime moment)
    {
        Clock::SetNow(DateTimeToQDateTime(moment));
        return TPaymentService(facade)
            .Take({c.GetID(), Currency::fromRubles(rubles), moment, TAheadDecision::KeepAdvance})
            .Payment;
    }
    TCashOrder order(TCashOrder::Kind kind, int rubles, TDateTime moment, const TActor &actor = {})
    {
        Clock::SetNow(DateTimeToQDateTime(moment));
        TCashOrderRequest request{kind, Currency::fromRubles(rubles), QStringLiteral("Подкрепление кассы"),
                                  QStringLiteral("Банков Борис Борисович"), QStringLiteral("51")};
        return TCashBookService(facade, actor).AddOrder(request, moment);
    }
    int m_contracts = 0;
};

} // namespace

TEST_P(CashBookServiceTest, AWeekOfTheDeskBalancesDayByDayAndAgreesWithTheCashDay)
{
    TCashBookService book(facade);
    book.SaveStart({on(3, 2), Currency::fromRubles(50000)});
    const int debtor = addDebtor(QStringLiteral("Кассиров")).GetID();

    const TCashOrder fromBank = order(TCashOrder::Receipt, 100000, on(3, 2, 9));
    const TCredit cash = issue(debtor, Currency::fromRubles(30000), on(3, 3));
    issue(debtor, Currency::fromRubles(20000), on(3, 3, 11), TIssueMethod::Transfer);
    const TPaymentHistoryItem first = pay(cash, 3000, on(3, 4));
    const TPaymentHistoryItem undone = pay(cash, 2000, on(3, 5));
    Clock::SetNow(DateTimeToQDateTime(on(3, 6, 9)));
    TPaymentService(facade).Reverse(undone.GetID(), QStringLiteral("не та сумма"));
    const TCashOrder toBank = order(TCashOrder::Expense, 60000, on(3, 6, 17));
    const TCashOrder afterUndo = order(TCashOrder::Receipt, 500, on(3, 8, 12));

    // One numbering of receipts for the payments and the book's own orders, an undone number never
    // given again; the expense orders count on from the credit's.
    EXPECT_EQ(fromBank.OrderNumber, 1);
    const QByteArray firstNumber =
        QStringLiteral("SELECT OrderNumber FROM PaymentHistory WHERE PaymentID = %1").arg(first.GetID()).toLatin1();
    EXPECT_EQ(scalar(firstNumber.constData()), 2);
    EXPECT_EQ(afterUndo.OrderNumber, 4);
    EXPECT_EQ(toBank.OrderNumber, 2);

    struct Expected {
        int day;
        int received, issued;
        bool sheet;
    };
    const Expected week[] = {
        {2, 100000, 0, true}, {3, 0, 30000, true}, {4, 3000, 0, true}, {5, 0, 0, true},
        {6, 0, 60000, true},  {7, 0, 0, false},    {8, 500, 0, true},
    };
    Currency previousClosing = Currency::fromRubles(50000);
    int sheets = 0;
    for (const Expected &e : week) {
        SCOPED_TRACE(e.day);
        const TCashBookSheet sheet = book.Sheet(on(3, e.day));
        EXPECT_EQ(sheet.Opening, previousClosing);
        EXPECT_EQ(sheet.Received, Currency::fromRubles(e.received));
        EXPECT_EQ(sheet.Issued, Currency::fromRubles(e.issued));
        EXPECT_EQ(sheet.Opening + sheet.Received - sheet.Issued, sheet.Closing);
        EXPECT_EQ(sheet.SheetNumber, e.sheet ? ++sheets : 0);
        Currency dayReceived, dayIssued;
        for (const TCashDayEntry &entry : TCashDeskService(facade).CashDay(on(3, e.day))) {
            if (entry.Type == TCashDayEntry::Receipt) {
                dayReceived += entry.Amount;
            } else if (entry.Type == TCashDayEntry::Expense) {
                dayIssued += entry.Amount;
            }
        }
        EXPECT_EQ(dayReceived, sheet.Received);
        EXPECT_EQ(dayIssued, sheet.Issued);
        previousClosing = sheet.Closing;
    }
    EXPECT_EQ(previousClosing, Currency::fromRubles(50000 + 100000 - 30000 + 3000 - 60000 + 500));

    // The undone receipt stays on the sheet of the day it was taken and of the day it was undone,
    // marked as corrected, outside the totals; that day keeps its sheet number.
    const TCashBookSheet paidDay = book.Sheet(on(3, 5));
    ASSERT_EQ(paidDay.Lines.size(), 1);
    EXPECT_EQ(paidDay.Lines[0].Type, TCashDayEntry::ReversedReceipt);
    EXPECT_EQ(paidDay.Lines[0].Received, Currency::fromRubles(2000));
    EXPECT_TRUE(paidDay.Lines[0].Note.contains(QStringLiteral("06.03.2009"))) << paidDay.Lines[0].Note.toStdString();
    const TCashBookSheet undoDay = book.Sheet(on(3, 6));
    ASSERT_EQ(undoDay.Lines.size(), 2);
    EXPECT_EQ(undoDay.Lines[0].Type, TCashDayEntry::Expense);
    EXPECT_EQ(undoDay.Lines[0].Account, QStringLiteral("51"));
    EXPECT_EQ(undoDay.Lines[1].Type, TCashDayEntry::ReversedReceipt);
    EXPECT_EQ(undoDay.Lines[1].OrderNumber, 3);
    EXPECT_TRUE(undoDay.Lines[1].Note.contains(QStringLiteral("не та сумма")));

    // The printed sheet carries the same figures.
    const TReportData printed = TReportService(facade, nullptr).CashBook(on(3, 6));
    EXPECT_TRUE(printed.Variables.contains(QStringLiteral("OpeningBalance=123 000,00")))
        << printed.Variables.join(u'\n').toStdString();
    EXPECT_TRUE(printed.Variables.contains(QStringLiteral("ClosingBalance=63 000,00")));
    EXPECT_TRUE(printed.Variables.contains(QStringLiteral("SheetNumber=5")));
    // The check finds every number given once.
    facade.Connection.Close();
    EXPECT_EQ(CheckDatabase(path), QStringList());
}

TEST_P(CashBookServiceTest, LimitExcessAndABalanceBelowZero)
{
    TCashBookService book(facade);
    book.SaveStart({on(3, 2), Currency::fromRubles(1000)});
    book.SaveLimits({{on(3, 1), Currency::fromRubles(5000)}});
    order(TCashOrder::Receipt, 4500, on(3, 2));
    const TCashBookSheet over = book.Sheet(on(3, 2));
    EXPECT_EQ(over.Limit, Currency::fromRubles(5000));
    EXPECT_EQ(over.Excess, Currency::fromRubles(500));
    order(TCashOrder::Expense, 6000, on(3, 3));
    const TCashBookSheet below = book.Sheet(on(3, 3));
    EXPECT_EQ(below.Closing, Currency::fromRubles(-500));
    EXPECT_EQ(below.Excess, Currency());
    const TReportData printed = TReportService(facade, nullptr).CashBook(on(3, 3));
    const auto error = std::find_if(printed.Variables.begin(), printed.Variables.end(),
                                    [](const QString &v) { return v.startsWith(QStringLiteral("ErrorText=")); });
    ASSERT_NE(error, printed.Variables.end());
    EXPECT_TRUE(error->contains(QStringLiteral("меньше нуля"))) << error->toStdString();
    // Before the start there is no sheet.
    EXPECT_THROW(book.Sheet(on(3, 1)), Exception);
}

TEST_P(CashBookServiceTest, StartIsTypedOnceOrdersAreCheckedAndKeptToTheRoles)
{
    TUserService users(facade.Connection);
    const TUserRecord admin = users.AddUser(QStringLiteral("admin"), QStringLiteral("Админов А. А."), TRole::Admin,
                                            QStringLiteral("Админ-пароль-1"));
    const TActor asAdmin{admin.ID, admin.Login, admin.FullName, admin.Role};
    const TUserRecord cashier = TUserService(facade.Connection, asAdmin)
                                    .AddUser(QStringLiteral("kassa"), QStringLiteral("Кассова К. К."), TRole::Cashier,
                                             QStringLiteral("кассир-пароль"));
    const TActor asCashier{cashier.ID, cashier.Login, cashier.FullName, cashier.Role};

    EXPECT_THROW(TCashBookService(facade, asCashier).SaveStart({on(3, 2), Currency::fromRubles(100)}), Exception);
    TCashBookService(facade, asAdmin).SaveStart({on(3, 2), Currency::fromRubles(100)});
    try {
        TCashBookService(facade, asAdmin).SaveStart({on(3, 2), Currency::fromRubles(200)});
        ADD_FAILURE() << "a second start was taken";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("уже введён"))) << e.message().toStdString();
    }

    // A cashier takes cash in, never hands it out on his own.
    EXPECT_EQ(order(TCashOrder::Receipt, 700, on(3, 2), asCashier).OrderNumber, 1);
    EXPECT_THROW(order(TCashOrder::Expense, 100, on(3, 2), asCashier), Exception);
    EXPECT_EQ(order(TCashOrder::Expense, 100, on(3, 2), asAdmin).OrderNumber, 1);

    TCashOrderRequest blank{TCashOrder::Receipt, Currency::fromRubles(10), QString(), QStringLiteral("Кто-то"),
                            QStringLiteral("51")};
    EXPECT_FALSE(TCashBookService::OrderProblem(blank).isEmpty());
    blank.Basis = QStringLiteral("Размен");
    blank.Amount = Currency::fromRaw(1); // a hundredth of a kopeck
    EXPECT_FALSE(TCashBookService::OrderProblem(blank).isEmpty());

    TAuditFilter filter;
    filter.Operation = AuditOp::CashOrder;
    const QList<TAuditEntry> journal = TAuditStore(facade.Connection).Select(filter);
    ASSERT_EQ(journal.size(), 2);
    EXPECT_EQ(journal[0].Login, QStringLiteral("kassa"));
    EXPECT_EQ(journal[0].ObjectKey, QStringLiteral("ПКО 1"));
    filter.Operation = AuditOp::CashBookSettings;
    EXPECT_EQ(TAuditStore(facade.Connection).Select(filter).size(), 1);
}

QUORVAN_ON_BOTH_ENGINES(CashBookServiceTest);
