// The cash desk through the services, on both engines: expense orders with their own number
// sequence, the law's limits refusing a new credit at their boundaries, the cashier's day against
// the database's own sums, and the printed names and figures of the cash documents.

#include "CashDeskService.h"
#include "AuditStore.h"
#include "DashboardService.h"
#include "DatabaseCheck.h"
#include "DebtorService.h"
#include "DemoData.h"
#include "DisplayFormat.h"
#include "PadegFIO.h"
#include "PaymentService.h"
#include "ReportService.h"
#include "StorageFixture.h"
#include "UserService.h"

// gtest looks PrintTo up in the namespace of the argument's type, so this overload has to stand
// where QString is declared. The Qt macros open that namespace when Qt is built with one and
// expand to nothing otherwise. With it a failed comparison prints the text itself in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace quorvan;
using namespace quorvan::test;

namespace {

// Report variables are "name=value" strings. The search text includes the equals sign, so a name
// that is only the beginning of another one does not match, and the one extra character skipped is
// that sign: "TotalReceived=500,00" gives "500,00". The first match wins.
QString valueOf(const TReportData &data, const QString &name)
{
    for (const QString &v : data.Variables) {
        if (v.startsWith(name + QLatin1Char('='))) {
            return v.mid(name.size() + 1);
        }
    }
    // A marker no expected figure equals, so a variable that is absent fails differently from one
    // that is present but empty.
    return QStringLiteral("<none>");
}

// Formats an expected amount with the display formatter, so that the computed comparisons below
// are about the sum. The layout itself is pinned by the literal figures, such as "2 500,50".
QString money(Currency amount)
{
    return report::TDisplayFormat::GroupedMoney(amount.raw());
}

// Both services work on the base fixture's facade, which is constructed before these members, so a
// credit stored through one is at once visible to the other and to the raw queries of a test.
// gtest builds a new fixture object for each test, hence contract numbers start again from 1.
class CashDeskServiceTest : public EngineStorageTest {
protected:
    // A credit of `size` at `percent` a year for `period` months, its rows on the contract's day
    // of the month, exactly a month apart.
    TCredit newCredit(int percent, QDate contract, const char *size = "100000", int period = 12)
    {
        TCredit c;
        // The parsed value is dereferenced unchecked, so size must be an amount in stored form,
        // with a point before the kopecks, as in "2500.50".
        c.CreditSize = *Currency::fromStoredText(QString::fromLatin1(size));
        c.YearPercent = percent;
        c.CreditPeriod = period;
        c.PaymentDay = contract.day();
        // The counter gives every credit of a test its own contract number: К-1, К-2 and so on.
        c.ContractNumber = QStringLiteral("К-%1").arg(++m_contracts);
        c.ContractDate = DateToDateTime(contract);
        return c;
    }
    // Builds the schedule from the contract date and stores credit and schedule in one AddCredit
    // call. The credit is taken by reference because the tests go on to use its ID after the call.
    // A cash issue returns its order, a transfer returns nothing, and a credit over the limits
    // leaves by an exception.
    std::optional<TExpenseOrder> issue(int debtorId, TCredit &c, TIssueMethod method = TIssueMethod::Cash)
    {
        TPaymentSchedule schedule;
        BuildSchedule(&schedule, &c, c.ContractDate);
        return debtors.AddCredit(debtorId, &c, &schedule, nullptr, method);
    }

    TDebtorService debtors{facade};
    TCashDeskService cashDesk{facade};
    int m_contracts = 0;
};

} // namespace

// Follows the number sequence through deletions: orders 1 and 2 are given, 2 is deleted, a
// transfer takes none, and the next cash issues must get 3 and 4.
TEST_P(CashDeskServiceTest, ExpenseOrderNumbersAreNeverGivenAgain)
{
    const TDebtor debtor = addDebtor(QStringLiteral("Кассин"));
    TCredit first = newCredit(20, QDate(2009, 3, 10));
    TCredit second = newCredit(20, QDate(2009, 3, 10));
    const std::optional<TExpenseOrder> one = issue(debtor.GetID(), first);
    const std::optional<TExpenseOrder> two = issue(debtor.GetID(), second);
    // Both results are dereferenced below, so the test has to stop here if either order is
    // missing.
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->OrderNumber, 1);
    EXPECT_EQ(two->OrderNumber, 2);
    EXPECT_EQ(one->Amount, first.CreditSize);
    EXPECT_EQ(cashDesk.Store().OrderOfCredit(second.GetID())->OrderNumber, 2);

    debtors.DeleteCredit(second.GetID());
    // The order disappears together with its credit, and so does the issue record; for a deleted
    // credit both lookups answer with an empty value and do not throw.
    EXPECT_FALSE(cashDesk.Store().OrderOfCredit(second.GetID()).has_value());
    EXPECT_FALSE(cashDesk.Issue(second.GetID()).has_value());

    TCredit transfer = newCredit(20, QDate(2009, 3, 10));
    EXPECT_FALSE(issue(debtor.GetID(), transfer, TIssueMethod::Transfer).has_value()) << "no cash, no order";
    // A transfer still leaves an issue record with its method, though it has no cash order. The 3
    // expected next shows that it used up no number either.
    EXPECT_EQ(cashDesk.Issue(transfer.GetID())->Method, TIssueMethod::Transfer);

    TCredit third = newCredit(20, QDate(2009, 3, 10));
    EXPECT_EQ(issue(debtor.GetID(), third)->OrderNumber, 3) << "the deleted credit's number stays taken";

    // A whole borrower deleted takes his orders along; the numbers stay taken all the same.
    debtors.DeleteDebtor(debtor.GetID());
    // With the table empty, a number worked out as the highest stored order plus one would start
    // again at 1. The 4 expected below can come only from a counter kept apart from the orders.
    EXPECT_EQ(scalar("SELECT count(*) FROM ExpenseOrders"), 0);
    const TDebtor other = addDebtor(QStringLiteral("Новиков"));
    TCredit fourth = newCredit(20, QDate(2009, 3, 10));
    EXPECT_EQ(issue(other.GetID(), fourth)->OrderNumber, 4);
    // An empty list means the check has no findings, so the gaps left by deleted orders 1 to 3 do
    // not count as damage.
    EXPECT_EQ(CheckDatabase(path), QStringList());

    // A counter put back below a number given is what the check names.
    TQuery(facade.Connection, {QStringLiteral("UPDATE ExpenseOrderCounter SET LastNumber = 2")}).Exec();
    // Order 4 is the one order left and the counter now says 2, so the next issues would reach 4 a
    // second time. The whole list is compared, which also proves that this is the sole finding.
    EXPECT_EQ(CheckDatabase(path),
              QStringList{
                  QStringLiteral("Расходные кассовые ордера: счётчик номеров 2 меньше наибольшего номера ордера 4.")});
}

// Tries each limit at the last value it allows and the first it refuses, then just outside the
// dates it covers. Each refusal must also leave the database as it was.
TEST_P(CashDeskServiceTest, RateAndFullCostLimitsRefuseAtTheirBoundaries)
{
    const TDebtor debtor = addDebtor(QStringLiteral("Пределов"));
    // One month each: the short credits' cap on interest leaves these rates alone.
    const QDate from(2023, 7, 1);
    // The cap of 0.8 % a day over 365 days is exactly 292 % a year, so this rate equals the cap
    // and must pass; 293 is the next whole rate above it.
    TCredit highest = newCredit(292, from, "100000", 1);
    EXPECT_TRUE(issue(debtor.GetID(), highest).has_value());

    TCredit over = newCredit(293, from, "100000", 1);
    try {
        issue(debtor.GetID(), over);
        // FAIL records the failure and returns from the test, so the handler below sees just what
        // the service throws.
        FAIL() << "293 % a year passed the 0,8 % a day";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ставка 293 % годовых выше предельной: для договоров с 01.07.2023 не "
                                              "более 0,80 % в день (292,00 % годовых)."));
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM Credits"), 1) << "nothing of a refused credit is stored";
    // The counter still holds the number of the first credit: a refused issue must not use up an
    // order number.
    EXPECT_EQ(scalar("SELECT LastNumber FROM ExpenseOrderCounter"), 1);

    // The contract day decides, here 30.06.2023. The same 293 % was refused on 01.07.2023, so the
    // cap counts from its first day inclusive.
    TCredit before = newCredit(293, from.addDays(-1), "100000", 1);
    EXPECT_TRUE(issue(debtor.GetID(), before).has_value()) << "no cap before its first day";

    // The market limit of the third quarter of 2023: 180 % passes at 180,000, 181 % does not.
    TCreditLimits limits = cashDesk.Limits();
    // Starting from the stored limits and replacing one list keeps the daily caps in force when
    // the whole set is saved. The percent is in thousandths: 180000 stands for 180.000 %.
    limits.MarketLimits = {{DateToDateTime(QDate(2023, 8, 15)), 180000}};
    cashDesk.SaveLimits(limits);
    EXPECT_EQ(cashDesk.Limits().MarketLimits.at(0).QuarterFrom, DateToDateTime(from)) << "kept by its quarter";
    // Twenty days before 30.09.2023 is 10.09.2023, the contract day of the refused credit below,
    // so the two differ in their rate alone.
    TCredit atLimit = newCredit(180, QDate(2023, 9, 30).addDays(-20), "100000", 1);
    EXPECT_TRUE(issue(debtor.GetID(), atLimit).has_value());
    TCredit overLimit = newCredit(181, QDate(2023, 9, 10), "100000", 1);
    try {
        issue(debtor.GetID(), overLimit);
        FAIL() << "181 % passed the market limit";
    } catch (const Exception &e) {
        // For this one-month credit the full cost comes out equal to the yearly rate, which is why
        // 181 % is reported as 181,000 against a limit of 180,000.
        EXPECT_EQ(e.message(), QStringLiteral("Полная стоимость кредита 181,000 % годовых выше рыночного предела "
                                              "180,000 % годовых для договоров 3 квартала 2023 г."));
    }
    // 01.10.2023 opens the fourth quarter, for which no market limit was saved, and 181 % is well
    // under the daily cap of 292 % a year.
    TCredit nextQuarter = newCredit(181, QDate(2023, 10, 1), "100000", 1);
    EXPECT_TRUE(issue(debtor.GetID(), nextQuarter).has_value());
}

// Plays one cash day by moving the clock: a receipt at 11:00, a reversed one at 12:00 and an issue
// at 13:00. The list and the printed report are then checked against the same three operations.
TEST_P(CashDeskServiceTest, TheCashiersDayListsTheOrdersAndKeepsReversedReceiptsApart)
{
    const TDebtor debtor = addDebtor(QStringLiteral("Дневной"));
    // This issue falls a month before the day examined. It must stay out of the list, yet it takes
    // order number 1, so the issue on the day itself carries number 2.
    Clock::SetNow(QDateTime(QDate(2009, 3, 10), QTime(9, 30)));
    TCredit credit = newCredit(12, QDate(2009, 3, 10), "10000");
    issue(debtor.GetID(), credit);
    TPaymentService payments(facade);
    Clock::SetNow(QDateTime(QDate(2009, 4, 10), QTime(11, 0)));
    const TPaymentHistoryItem kept =
        payments.Take({credit.GetID(), Currency::fromRubles(500), Clock::Now(), TAheadDecision::KeepAdvance}).Payment;
    Clock::SetNow(QDateTime(QDate(2009, 4, 10), QTime(12, 0)));
    const TPaymentHistoryItem undone =
        payments.Take({credit.GetID(), Currency::fromRubles(300), Clock::Now(), TAheadDecision::KeepAdvance}).Payment;
    payments.Reverse(undone.GetID(), QStringLiteral("ошибка кассира"));
    // The clock moves on before the second issue, so that its journal entry is the last one of the
    // reported day.
    Clock::SetNow(QDateTime(QDate(2009, 4, 10), QTime(13, 0)));
    TCredit second = newCredit(12, QDate(2009, 4, 10), "2500.50");
    issue(debtor.GetID(), second);

    const QList<TCashDayEntry> day = cashDesk.CashDay(DateToDateTime(QDate(2009, 4, 10)));
    // The entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(day.size(), 3);
    EXPECT_EQ(day[0].Type, TCashDayEntry::Receipt);
    EXPECT_EQ(day[0].Amount, Currency::fromRubles(500));
    EXPECT_EQ(day[1].Type, TCashDayEntry::Expense);
    EXPECT_EQ(day[1].OrderNumber, 2);
    EXPECT_EQ(day[1].Amount, *Currency::fromStoredText(QStringLiteral("2500.5")));
    // The reversed receipt was taken at 12:00 but comes after the issue of 13:00: reversed
    // receipts stand behind the others and are not sorted in by time.
    EXPECT_EQ(day[2].Type, TCashDayEntry::ReversedReceipt);
    EXPECT_EQ(day[2].Amount, Currency::fromRubles(300));
    EXPECT_EQ(day[2].Reason, QStringLiteral("ошибка кассира"));

    // Declared before the report service that is handed its address, and therefore destroyed after
    // it.
    PadegFIO padeg{QStringLiteral(PADEG_LIBRARY)};
    TReportService reports(facade, &padeg);
    const TReportData data = reports.CashDay(DateToDateTime(QDate(2009, 4, 10)));
    EXPECT_EQ(valueOf(data, QStringLiteral("TotalReceived")), QStringLiteral("500,00"));
    EXPECT_EQ(valueOf(data, QStringLiteral("TotalIssued")), QStringLiteral("2 500,50"));
    // Received less issued: 500.00 - 2500.50 = -2000.50. The reversed 300 is in neither sum and
    // has a total of its own.
    EXPECT_EQ(valueOf(data, QStringLiteral("TotalDifference")), QStringLiteral("-2 000,50"));
    EXPECT_EQ(valueOf(data, QStringLiteral("TotalReversed")), QStringLiteral("300,00"));
    // The paper names the day's last journal entry: the second credit's issue at 13:00.
    const TAuditEntry last = TAuditStore(facade.Connection).Select({}).last();
    EXPECT_EQ(valueOf(data, QStringLiteral("JournalEntry")), QString::number(last.ID));
    // The paper carries the first 16 characters of the entry's hash, enough to find the entry
    // beside its number.
    EXPECT_EQ(valueOf(data, QStringLiteral("JournalHash")), last.Hash.left(16));
    (void)kept;
}

// Prints an order for each name and compares the declined form, then follows the cashier's name:
// from the settings while there are no users, from the issuing user afterwards. The settings part
// has to run before the first user is added.
TEST_P(CashDeskServiceTest, TheExpenseOrderNamesTheRecipientInTheDative)
{
    struct Case {
        const char *surname, *name, *patronymic, *dative;
    };
    // The debtor is given no sex beside the three names, so the right form must follow from the
    // names themselves. The pairs show the difference: Ткачук stays unchanged for Мария but
    // becomes Ткачуку for Игорь, while Шевченко is the same for both.
    const std::vector<Case> cases = {
        {"Иванов", "Пётр", "Алексеевич", "Иванову Петру Алексеевичу"},
        {"Кузнецова", "Ирина", "Сергеевна", "Кузнецовой Ирине Сергеевне"},
        {"Соловьёва", "Любовь", "Андреевна", "Соловьёвой Любови Андреевне"},
        {"Шевченко", "Ольга", "Борисовна", "Шевченко Ольге Борисовне"},
        {"Шевченко", "Илья", "Борисович", "Шевченко Илье Борисовичу"},
        {"Ткачук", "Мария", "Васильевна", "Ткачук Марии Васильевне"},
        {"Ткачук", "Игорь", "Васильевич", "Ткачуку Игорю Васильевичу"},
        {"Черных", "Наталья", "Андреевна", "Черных Наталье Андреевне"},
        {"Белых", "Павел", "Александрович", "Белых Павлу Александровичу"},
        {"Дурново", "Софья", "Борисовна", "Дурново Софье Борисовне"},
        {"Кравец", "Юлия", "Алексеевна", "Кравец Юлии Алексеевне"},
    };
    PadegFIO padeg{QStringLiteral(PADEG_LIBRARY)};
    TReportService reports(facade, &padeg);
    for (const Case &c : cases) {
        TDebtor debtor;
        debtor.Surname = QString::fromUtf8(c.surname);
        debtor.Name = QString::fromUtf8(c.name);
        debtor.PatronymicName = QString::fromUtf8(c.patronymic);
        debtor.PassportSeries = QStringLiteral("45 09");
        debtor.PassportNumber = QStringLiteral("123456");
        debtor.PassportInfo = QStringLiteral("ОВД района Митино г. Москвы, 01.02.2005");
        // The insert must come first, as the credit is attached to the ID it leaves in the debtor.
        facade.InsertDebtor(&debtor);
        TCredit credit = newCredit(20, QDate(2009, 3, 10), "15300.07");
        issue(debtor.GetID(), credit);
        const TReportData order = reports.ExpenseOrder(credit.GetID());
        EXPECT_EQ(valueOf(order, QStringLiteral("DebtorNameDativ")), QString::fromUtf8(c.dative));
        // For 15300.07 the rubles are written in words and the kopecks stay as two digits, with
        // the leading zero kept.
        EXPECT_EQ(valueOf(order, QStringLiteral("AmountInWords")),
                  QStringLiteral("Пятнадцать тысяч триста рублей 07 копеек"));
        EXPECT_EQ(valueOf(order, QStringLiteral("PassportText")),
                  QStringLiteral("серия 45 09 № 123456, выдан ОВД района Митино г. Москвы, 01.02.2005"));
    }
    // An office without users signs with the cashier of its settings.
    cashDesk.SaveStaff({QStringLiteral("Смирнова О. В."), QStringLiteral("Петрова А. И.")});
    const TDebtor taker = addDebtor(QStringLiteral("Наличнов"));
    // Prepared here but stored only further down, through a service that acts for a named cashier;
    // the fixture's own service is built without an actor.
    TCredit paidOut = newCredit(20, QDate(2009, 3, 10));
    TPaymentSchedule schedule;
    BuildSchedule(&schedule, &paidOut, paidOut.ContractDate);
    TCredit beforeUsers = newCredit(20, QDate(2009, 3, 10));
    issue(taker.GetID(), beforeUsers);
    EXPECT_EQ(valueOf(reports.ExpenseOrder(beforeUsers.GetID()), QStringLiteral("CashierName")),
              QStringLiteral("Петрова А. И."));
    // A credit paid by transfer has no order to print.
    const TDebtor debtor = addDebtor(QStringLiteral("Безналов"));
    TCredit transfer = newCredit(20, QDate(2009, 3, 10));
    issue(debtor.GetID(), transfer, TIssueMethod::Transfer);
    EXPECT_THROW(reports.ExpenseOrder(transfer.GetID()), Exception);
    // The first user is made by anyone, the next by an administrator.
    const auto actor = [this](const char *login, const char *name, const TActor &by) {
        // Adds a user on behalf of the given actor and returns the new user as an actor, so that
        // the first call's result can authorise the second. Both users are made administrators,
        // which the second call depends on.
        const TUserRecord user = TUserService(facade.Connection, by)
                                     .AddUser(QString::fromLatin1(login), QString::fromUtf8(name), TRole::Admin,
                                              QStringLiteral("пароль-кассира"));
        return TActor{user.ID, user.Login, user.FullName, user.Role};
    };
    const TActor cashier = actor("kassa2", "Орлова Вера Павловна", TActor());
    const TActor other = actor("kassa3", "Зимин Олег Ильич", cashier);
    TDebtorService(facade, cashier).AddCredit(taker.GetID(), &paidOut, &schedule, nullptr, TIssueMethod::Cash);
    // The order is printed once without an actor and once by another user. Both must show the
    // cashier who paid the credit out, so the name belongs to the issue and not to whoever prints
    // it.
    for (const TActor &printing : {TActor(), other}) {
        EXPECT_EQ(valueOf(TReportService(facade, &padeg, printing).ExpenseOrder(paidOut.GetID()),
                          QStringLiteral("CashierName")),
                  QStringLiteral("Орлова Вера Павловна"));
    }
}

// Compares the contract's full cost with the schedule as stored, once by calculation and once with
// fixed figures.
TEST_P(CashDeskServiceTest, TheContractStatesTheFullCostFixedAtIssue)
{
    const TDebtor debtor = addDebtor(QStringLiteral("Договоров"));
    TCredit credit = newCredit(20, QDate(2009, 3, 10));
    issue(debtor.GetID(), credit);
    PadegFIO padeg{QStringLiteral(PADEG_LIBRARY)};
    TReportService reports(facade, &padeg);
    const TReportData contract = reports.CreditContract(credit.GetID());
    // The rows lie exactly a month apart and the schedule is the plain one for 20 %, so the full
    // cost equals the contract rate, shown with three decimals.
    EXPECT_EQ(valueOf(contract, QStringLiteral("CostPercentText")), QStringLiteral("20,000"));
    TPaymentSchedule stored;
    facade.LoadSchedule(credit.GetID(), &stored);
    // The cost in rubles is what the borrower pays beyond the loan: all annuities less the credit
    // size, 111 161,41 - 100 000,00 = 11 161,41.
    EXPECT_EQ(valueOf(contract, QStringLiteral("CostRublesText")), money(stored.GetAnnuaSum() - credit.CreditSize));
    EXPECT_EQ(valueOf(contract, QStringLiteral("CostRublesText")), QStringLiteral("11 161,41"));
    EXPECT_EQ(valueOf(contract, QStringLiteral("CreditSizeInWords")), QStringLiteral("Сто тысяч рублей 00 копеек"));
}

// gtest runs TEST_P bodies only through an instantiation, so a suite of this kind needs such a
// line.
QUORVAN_ON_BOTH_ENGINES(CashDeskServiceTest);

// The demo office's cash days against sums the database makes itself.
TEST(CashDayReport, TotalsEqualTheDaysPaymentsAndIssuesInTheDatabase)
{
    // Declared first so that it is destroyed last: both connections to the file are closed before
    // the directory is removed.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("office.qdb"));
    DemoOptions options;
    options.debtors = 60;
    options.today = QDate(2009, 6, 1);
    CreateDemoDatabase(file, options);
    TDataAccessFacade facade;
    facade.Connection.Open(file);
    // A second, read-only connection gives the expected sums by plain SQL, without going through
    // the facade under test.
    SQLite::Database raw(file.toStdString(), SQLite::OPEN_READONLY);
    // The busiest days of the office, by receipts and by issues.
    std::vector<std::string> days;
    // The first ten characters of a stored moment are its date. UNION ALL keeps equal days apart,
    // so the count is receipts plus issues, and the date breaks ties to make the choice
    // repeatable.
    SQLite::Statement busiest(raw,
                              "SELECT d FROM (SELECT substr(PaymentDate, 1, 10) AS d FROM PaymentHistory UNION ALL "
                              "SELECT substr(OrderDate, 1, 10) FROM ExpenseOrders) GROUP BY d "
                              "ORDER BY count(*) DESC, d LIMIT 3");
    while (busiest.executeStep()) {
        days.push_back(busiest.getColumn(0).getString());
    }
    ASSERT_EQ(days.size(), 3u);
    PadegFIO padeg{QStringLiteral(PADEG_LIBRARY)};
    TReportService reports(facade, &padeg);
    for (const std::string &day : days) {
        SCOPED_TRACE(day);
        // A receipt is the payment, its advance and its penalty together. The left join keeps
        // payments without a penalty, and IfNull turns absent parts into 0, since one NULL would
        // make the whole sum of that row NULL. The count equals the receipts as long as a payment
        // has at most one penalty row.
        SQLite::Statement received(raw,
                                   "SELECT IfNull(Sum(p.PaymentSum + IfNull(p.AheadSum, 0) + IfNull(pp.Amount, 0)), "
                                   "0), count(*) FROM PaymentHistory p LEFT JOIN PenaltyPayments pp ON "
                                   "pp.PaymentID = p.PaymentID WHERE substr(p.PaymentDate, 1, 10) = ?");
        received.bind(1, day);
        // An aggregate without GROUP BY yields exactly one row even for a day with no payments, so
        // a single step is enough.
        received.executeStep();
        // The amount issued is taken from the credit that the order belongs to.
        SQLite::Statement issued(raw, "SELECT IfNull(Sum(c.CreditSize), 0), count(*) FROM ExpenseOrders o JOIN "
                                      "Credits c ON c.CreditID = o.CreditID WHERE substr(o.OrderDate, 1, 10) = ?");
        issued.bind(1, day);
        issued.executeStep();
        const Currency in = *Currency::fromStoredText(QString::fromStdString(received.getColumn(0).getString()));
        const Currency out = *Currency::fromStoredText(QString::fromStdString(issued.getColumn(0).getString()));
        const TReportData data =
            reports.CashDay(DateToDateTime(QDate::fromString(QString::fromStdString(day), Qt::ISODate)));
        EXPECT_EQ(valueOf(data, QStringLiteral("TotalReceived")), money(in));
        EXPECT_EQ(valueOf(data, QStringLiteral("TotalIssued")), money(out));
        EXPECT_EQ(valueOf(data, QStringLiteral("TotalDifference")), money(in - out));
        EXPECT_EQ(valueOf(data, QStringLiteral("ReceiptCount")), QString::number(received.getColumn(1).getInt()));
        EXPECT_EQ(valueOf(data, QStringLiteral("ExpenseCount")), QString::number(issued.getColumn(1).getInt()));
        // One row for each receipt and each issue; the totals are variables and do not add to the
        // count.
        EXPECT_EQ(data.Rows->RecordCount(), received.getColumn(1).getInt() + issued.getColumn(1).getInt());
        // The summary's day is the cash day: the same money received, penalties included.
        SQLite::Statement penalties(raw, "SELECT IfNull(Sum(pp.Amount), 0) FROM PaymentHistory p JOIN PenaltyPayments "
                                         "pp ON pp.PaymentID = p.PaymentID WHERE substr(p.PaymentDate, 1, 10) = ?");
        penalties.bind(1, day);
        penalties.executeStep();
        const Currency paidPenalties =
            *Currency::fromStoredText(QString::fromStdString(penalties.getColumn(0).getString()));
        // The summary keeps month ends it works out: no read of this connection may stand open.
        received.reset();
        // A statement stepped to a row but not to its end keeps its read open, and SQLite can then
        // refuse another connection's write. The values needed were copied out before the resets.
        issued.reset();
        penalties.reset();
        // The fraction is part of a day: 0.75 asks for the summary as of 18:00 on that date.
        const TDashboard summary = TDashboardService(facade).Compute(
            DateToDateTime(QDate::fromString(QString::fromStdString(day), Qt::ISODate)) + 0.75);
        EXPECT_EQ(money(summary.TodayCollected), money(in));
        EXPECT_EQ(summary.TodayPenalties, paidPenalties);
    }
}

// Checks that typed text becomes whole numbers and quarter starts, and that each faulty row is
// refused with a message the office can act on.
TEST(CashDeskLimits, TheTablesAsTypedInTheSettings)
{
    using Rows = TCashDeskService::TTypedRows;
    QString error;
    // Each row is a date and a rate. The comma and the point both serve as decimal mark, as "0,8"
    // and "180.5" show.
    const std::optional<TCreditLimits> limits = TCashDeskService::ParseLimits(
        Rows{{QStringLiteral("01.07.2023"), QStringLiteral("0,8")}, {QString(), QString()}},
        Rows{{QStringLiteral("15.11.2026"), QStringLiteral("180.5")},
             {QStringLiteral("01.01.2027"), QStringLiteral("200")}},
        &error);
    ASSERT_TRUE(limits.has_value()) << error.toStdString();
    ASSERT_EQ(limits->DailyRateCaps.size(), 1) << "a blank row is left out";
    // Daily rates are held in hundredths of a percent, so 0,8 becomes 80; market limits are held
    // in thousandths, so 180.5 becomes 180500.
    EXPECT_EQ(limits->DailyRateCaps[0].DayRateHundredths, 80);
    EXPECT_EQ(limits->MarketLimits[0].QuarterFrom, DateToDateTime(QDate(2026, 10, 1))) << "kept by its quarter";
    EXPECT_EQ(limits->MarketLimits[0].PercentThousandths, 180500);
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // On the way back the row shows the first day of the quarter, not the 15.11.2026 that was
    // typed, and always three decimals.
    EXPECT_EQ(TCashDeskService::MarketLimitRows(*limits, russian).at(0),
              qMakePair(QStringLiteral("01.10.2026"), QStringLiteral("180,500")));

    struct Case {
        const char *label;
        Rows daily, market;
        const char *message;
    };
    // Each case has one fault. 0,805 would be 80.5 hundredths, which a whole number cannot hold;
    // 01.10.2026 and 31.12.2026 are different dates but both fall in the fourth quarter, so they
    // collide.
    const std::vector<Case> refused = {
        {"a date that is no date", {{QStringLiteral("31.02.2023"), QStringLiteral("0,8")}}, {}, "строка 1"},
        {"three decimals of a daily rate", {{QStringLiteral("01.07.2023"), QStringLiteral("0,805")}}, {}, "строка 1"},
        {"a rate without its date", {{QString(), QStringLiteral("1")}}, {}, "строка 1"},
        {"no rate at all", {{QStringLiteral("01.07.2023"), QStringLiteral("0")}}, {}, "строка 1"},
        {"a market limit in words", {}, {{QStringLiteral("01.10.2026"), QStringLiteral("много")}}, "Рыночный предел"},
        {"two limits of one quarter",
         {},
         {{QStringLiteral("01.10.2026"), QStringLiteral("1")}, {QStringLiteral("31.12.2026"), QStringLiteral("2")}},
         "два предела одного квартала"},
    };
    for (const Case &c : refused) {
        // Cleared for each case, so a message left by the one before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(TCashDeskService::ParseLimits(c.daily, c.market, &error).has_value()) << c.label;
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << c.label << ": " << error.toStdString();
    }
}
