/*
 * Runs the selects behind the reports and lists and adds up the money expected and received in a
 * month. The list methods build SQL as lines, bind parameters where there are some, declare the
 * kind of computed columns and pass the data set through open to the caller. The two month totals
 * run a TQuery at once and reduce its single row to a Currency. Schedule rows and payment rows
 * each have a shared select head that ends inside its WHERE, so its users add only AND conditions
 * and an ordering. Due dates are compared as midnights, payment moments as whole days.
 */
#include "DataAccessFacade.h"
#include "Query.h"

namespace quorvan {

namespace {

// Month sums come back as whatever the engine summed; read as text, "." as separator, 0 when empty.
Currency sumText(const TQuery &q, const char *column)
{
    const TFieldValue v = q.Value(column);
    // SQL's Sum gives NULL, not 0, when the month has no rows or only NULL amounts, so an empty
    // month ends here with a zero amount.
    if (v.IsNull()) {
        return Currency();
    }
    return v.AsCurrency();
}

// The last millisecond of a day: payments carry their time, so "the whole day" ends there.
TDateTime EndOfDay(TDateTime day)
{
    // A TDateTime counts days, so the added fraction is 86399999/86400000 of a day, or
    // 23:59:59.999. The time in the argument is cut off first: 15 March 14:30 and 15 March 00:00
    // give the same end. It is meant for an inclusive <= comparison.
    return DateOf(day) + (86400000.0 - 1.0) / 86400000.0;
}

// The month's bounds bound as dates; wholeLastDay decides whether the last day counts as its midnight
// (due dates) or as a whole day (payment moments).
void bindMonth(TQuery &q, int month, int year, bool wholeLastDay)
{
    TDateTime first = 0;
    TDateTime last = 0;
    // Both month queries compare with >= and <=, so the end bound itself still counts. For
    // February 2024 the last day is the 29th: with wholeLastDay the bound is 29 February
    // 23:59:59.999, and a payment made at noon that day is included; without it the bound is
    // midnight, which is enough for due dates.
    GetMonthBounds(month, year, first, last);
    SetParamValue(&q, "StartDate", TDateParam{first});
    SetParamValue(&q, "EndDate", TDateParam{wholeLastDay ? EndOfDay(last) : last});
}

} // namespace

// The two tables are joined without a condition, so the borrower's row is repeated for each
// CompanyInfo row. With one company row the result is one row; with an empty CompanyInfo it is
// empty even when the borrower exists.
std::unique_ptr<TDataSet> TDataAccessFacade::SelectDebtorWithCompany(int debtorId)
{
    auto ds = std::make_unique<TDataSet>(
        Connection, QStringList{QStringLiteral("SELECT * FROM Debtors, CompanyInfo"), QStringLiteral("WHERE DebtorID = :DebtorID")});
    ds->BindInteger("DebtorID", debtorId);
    return open({}, std::move(ds));
}

// The outer select has no FROM, so exactly one row comes back even from an empty database: the
// counts are then 0 and the sums and dates are NULL. Each figure is its own subquery, which keeps
// the tables from multiplying each other's rows.
std::unique_ptr<TDataSet> TDataAccessFacade::SelectStatistics()
{
    auto ds = std::make_unique<TDataSet>(
        Connection, QStringList{QStringLiteral("SELECT "), QStringLiteral("(SELECT Count(*) FROM Credits) AS CreditsCount,"),
                                QStringLiteral("CAST((SELECT Sum(CreditSize) FROM Credits) AS CURRENCY) AS CreditsSumm,"),
                                QStringLiteral("CAST((SELECT Sum(PaymentsSum) FROM Credits)  AS CURRENCY) AS PaymentsSumm,"),
                                QStringLiteral("(SELECT Min(ContractDate) FROM Credits) AS MinContractDate,"),
                                QStringLiteral("(SELECT Max(ContractDate) FROM Credits) AS MaxContractDate,"),
                                QStringLiteral("(SELECT Max(PaymentDate) FROM PaymentSchedule) AS MinPaymentDate,"),
                                QStringLiteral("(SELECT Count(*) FROM Debtors) AS DebtorsCount")});
    // The engine reports no declared type for expressions; the cast names say what they hold.
    ds->SetFieldKind(QStringLiteral("CreditsSumm"), FieldKind::Money);
    ds->SetFieldKind(QStringLiteral("PaymentsSumm"), FieldKind::Money);
    // Dates are stored as texts that sort in time order, so Min and Max over them are right, but
    // the result is a plain text until the column is declared a DateTime.
    ds->SetFieldKind(QStringLiteral("MinContractDate"), FieldKind::DateTime);
    ds->SetFieldKind(QStringLiteral("MaxContractDate"), FieldKind::DateTime);
    ds->SetFieldKind(QStringLiteral("MinPaymentDate"), FieldKind::DateTime);
    return open({}, std::move(ds));
}

// Appends the common head of the schedule selects to the caller's list and leaves the WHERE open,
// so callers continue with lines starting with AND. SelectActiveDelayRowsForMonth finds the FROM
// line by its exact text; change it in both places together, or indexOf returns -1 and the
// replacement has no line to work on.
void TDataAccessFacade::AppendScheduleRowsSelect(QStringList *lines)
{
    if (!lines) {
        return;
    }
    *lines << QStringLiteral("SELECT Debtors.DebtorID AS DebtorID, Credits.CreditID AS CreditID, Credits.PaymentsSum AS PaymentsSum, ")
           << QStringLiteral("Debtors.Name AS Name, Debtors.Surname AS Surname, Debtors.PatronymicName AS PatronymicName,")
           << QStringLiteral("Debtors.Telephone AS Telephone,")
           << QStringLiteral("Debtors.Region AS Region, Debtors.District AS District, Debtors.City AS City, Debtors.Street "
                             "AS Street, Debtors.Building AS Building, Debtors.Flat AS Flat,")
           << QStringLiteral("PaymentSchedule.MustBePaymentSum AS MustBePaymentSum, PaymentSchedule.PayingOff AS PayingOff,")
           << QStringLiteral("PaymentSchedule.CreditPercents AS CreditPercents, PaymentSchedule.Annua, "
                             "PaymentSchedule.PaymentDate AS PaymentDate")
           << QStringLiteral("FROM Debtors, Credits, PaymentSchedule") << QStringLiteral("    WHERE (1=1)")
           << QStringLiteral("AND (Debtors.DebtorID = Credits.DebtorID)")
           << QStringLiteral("AND (PaymentSchedule.CreditID = Credits.CreditID)");
}

// Appends the common head of the payment selects, again with an open WHERE to be continued with
// AND. Total treats a missing part as 0, since NULL in an addition makes the whole result NULL:
// 1000 with no AheadSum gives 1000. Total is an expression without a declared type, so the methods
// using this head mark it as Money themselves.
void TDataAccessFacade::AppendPaymentRowsSelect(QStringList *lines)
{
    if (!lines) {
        return;
    }
    *lines << QStringLiteral("SELECT PaymentHistory.PaymentID, PaymentHistory.CreditID, PaymentHistory.PaymentDate, "
                             "PaymentHistory.PaymentSum, PaymentHistory.AheadSum, IfNull(PaymentHistory.PaymentSum, 0) + "
                             "IfNull(PaymentHistory.AheadSum, 0) as Total,")
           << QStringLiteral("Debtors.DebtorID, Debtors.Name, Debtors.Surname, Debtors.PatronymicName,")
           << QStringLiteral("Credits.CreditID AS CreditID, Credits.ContractNumber, Credits.ContractDate, "
                             "Credits.CreditSize, Credits.FullMustBePaymentSum")
           << QStringLiteral("FROM PaymentHistory, Credits, Debtors") << QStringLiteral("WHERE")
           << QStringLiteral("(PaymentHistory.CreditID = Credits.CreditID)")
           << QStringLiteral(" AND (Debtors.DebtorID = Credits.DebtorID)");
}

// Returns one row per schedule row, with the borrower's and the credit's columns repeated on each.
// The joins are inner ones, so a credit without a schedule gives an empty data set. ScheduleID
// settles the order of rows that share a due date.
std::unique_ptr<TDataSet> TDataAccessFacade::SelectCreditStatement(int creditId)
{
    requireCredit(creditId);
    auto ds = std::make_unique<TDataSet>(
        Connection,
        QStringList{QStringLiteral("SELECT  Debtors.DebtorID, Debtors.Name, Debtors.Surname, Debtors.PatronymicName,"),
                    QStringLiteral("Credits.CreditID AS CreditID, Credits.ContractNumber, Credits.ContractDate, "
                                   "Credits.CreditSize, Credits.FullMustBePaymentSum AS FullMustBePaymentSum, "
                                   "Credits.PaymentsSum AS PaymentsSum, Credits.CreditPeriod, Credits.YearPercent, "
                                   "Credits.PaymentDay,"),
                    QStringLiteral("PaymentSchedule.PaymentDate, PaymentSchedule.Balance, PaymentSchedule.MustBePaymentSum, "
                                   "PaymentSchedule.PayingOff, PaymentSchedule.CreditPercents, PaymentSchedule.Annua, "
                                   "PaymentSchedule.WasDelay"),
                    QStringLiteral("FROM Credits, Debtors, PaymentSchedule "), QStringLiteral("WHERE"),
                    QStringLiteral("     (Credits.CreditID = :CreditID)"),
                    QStringLiteral(" AND (Debtors.DebtorID = Credits.DebtorID)"),
                    QStringLiteral(" AND (PaymentSchedule.CreditID = Credits.CreditID)"),
                    QStringLiteral("ORDER BY PaymentSchedule.PaymentDate, PaymentSchedule.ScheduleID")});
    ds->BindInteger("CreditID", creditId);
    auto result = open({}, std::move(ds));
    // The display settings go to the opened data set. The earlier pointer was moved into open and
    // must not be used after that call.
    for (const char *name : {"CreditSize", "FullMustBePaymentSum", "Balance", "PayingOff", "CreditPercents", "Annua",
                             "MustBePaymentSum"}) {
        result->SetCurrencyDisplay(QString::fromLatin1(name), true);
    }
    return result;
}

// The select is kept as two lines because the 1 passed to the data set is the position between
// them where the filter goes. Adding a line before the ORDER BY means adjusting that number.
std::unique_ptr<TDataSet> TDataAccessFacade::SelectDebtorsList()
{
    // The filter's WHERE goes between the select and the ordering, so filtered rows keep the order.
    auto ds = std::make_unique<TDataSet>(
        Connection,
        QStringList{QStringLiteral("SELECT DebtorID, Surname, Name, PatronymicName, DelayCount, ActiveDelayCount  FROM Debtors"),
                    QStringLiteral("ORDER BY Surname, Name, PatronymicName ")},
        1);
    return open({}, std::move(ds));
}

// Compares for equality with the day alone, so a time in the argument does not matter: 15 March
// 14:30 looks for rows due on 15 March. There is no ORDER BY, so callers cannot count on a row
// order.
std::unique_ptr<TDataSet> TDataAccessFacade::SelectScheduleRowsForDate(TDateTime date)
{
    QStringList lines;
    AppendScheduleRowsSelect(&lines);
    lines << QStringLiteral("AND ((PaymentSchedule.PaymentDate = :ADate))");
    auto ds = std::make_unique<TDataSet>(Connection, lines);
    ds->BindRawText("ADate", DateToSQLText(true, date));
    return open({}, std::move(ds));
}

std::unique_ptr<TDataSet> TDataAccessFacade::SelectActiveDelayRowsForMonth(TDateTime date)
{
    // Takes the shared head and swaps only its FROM line. In SQLite CROSS JOIN fixes the order in
    // which tables are visited, so the schedule is read first; the join conditions stay in the
    // WHERE and the rows found are the same.
    QStringList lines;
    AppendScheduleRowsSelect(&lines);
    // The month's rows are one stretch of the due-date index, which holds all the report reads of
    // them; each row's credit and borrower are then found by key. Walking the borrowers in delay
    // instead costs a far-off read per credit. The order is the one the walk along the debtors list
    // gave: by the list's columns, each borrower's credits, each credit's rows by due date.
    lines.replace(lines.indexOf(QStringLiteral("FROM Debtors, Credits, PaymentSchedule")),
                  QStringLiteral("FROM PaymentSchedule CROSS JOIN Credits CROSS JOIN Debtors"));
    // The delay condition looks at the borrower, not at the row: every schedule row of the period
    // is listed for a borrower whose ActiveDelayCount is above 0, and a NULL count is taken as 0
    // and left out.
    lines << QStringLiteral("AND (PaymentSchedule.PaymentDate > :APrevDate AND PaymentSchedule.PaymentDate <= :ACurrDate)")
          << QStringLiteral("AND IfNull(Debtors.ActiveDelayCount, 0) > 0")
          << QStringLiteral("ORDER BY Debtors.Surname, Debtors.Name, Debtors.PatronymicName, Debtors.DelayCount, "
                            "Debtors.ActiveDelayCount, Debtors.DebtorID, Credits.CreditID, PaymentSchedule.PaymentDate");
    auto ds = std::make_unique<TDataSet>(Connection, lines);
    // The lower bound is excluded and the upper one included, so successive months neither overlap
    // nor leave a gap. For 15 March the period runs from 16 February to 15 March, and the call for
    // 15 April starts with 16 March.
    ds->BindRawText("APrevDate", DateToSQLText(true, IncMonth(date, -1)));
    ds->BindRawText("ACurrDate", DateToSQLText(true, date));
    return open({}, std::move(ds));
}

Currency TDataAccessFacade::GetMonthPaymentForecast(int month, int year)
{
    TQuery q(Connection, {QStringLiteral("SELECT Sum(Annua) AS MonthPaymentForecast, Count(*) AS MonthCount FROM PaymentSchedule"),
                          QStringLiteral("WHERE (PaymentDate >= :StartDate) AND (PaymentDate <= :EndDate)")});
    // Due dates carry no time, so the last day's midnight as the upper bound still takes in the
    // rows due that day.
    bindMonth(q, month, year, false);
    return q.Next() ? sumText(q, "MonthPaymentForecast") : Currency();
}

Currency TDataAccessFacade::GetMonthPaymentReality(int month, int year)
{
    TQuery q(Connection, {QStringLiteral("SELECT Sum(PaymentSum) AS PaymentSum, SUM(AheadSum) AS AheadSum FROM PaymentHistory"),
                          QStringLiteral("WHERE (PaymentDate >= :StartDate) AND (PaymentDate <= :EndDate)")});
    // Payments carry their time, so the upper bound must be the end of the last day; with its
    // midnight, that day's later payments would drop out of the total.
    bindMonth(q, month, year, true);
    if (!q.Next()) {
        return Currency();
    }
    // The columns are summed separately and added here, where a NULL sum already counts as zero. A
    // month with 5000 in PaymentSum and no AheadSum at all gives 5000.
    return sumText(q, "PaymentSum") + sumText(q, "AheadSum");
}

// Finds one payment with its credit and borrower. CompanyInfo has no join condition, so its row is
// attached as it is, and an empty CompanyInfo leaves the order without data.
std::unique_ptr<TDataSet> TDataAccessFacade::SelectPaymentOrderData(int paymentId)
{
    auto ds = std::make_unique<TDataSet>(
        Connection,
        QStringList{QStringLiteral("SELECT PaymentHistory.PaymentID, PaymentHistory.CreditID, PaymentHistory.PaymentDate, "
                                   "PaymentHistory.PaymentSum, PaymentHistory.OrderNumber, IfNull(PaymentHistory.PaymentSum, "
                                   "0) + IfNull(PaymentHistory.AheadSum, 0) as Total, IfNull(PaymentHistory.AheadSum, 0) AS AheadSum,"),
                    QStringLiteral("Debtors.Surname, Debtors.Name, Debtors.PatronymicName, CompanyInfo.CompanyName,"),
                    QStringLiteral("Credits.ContractNumber, Credits.ContractDate"),
                    QStringLiteral("FROM PaymentHistory, Credits, Debtors, CompanyInfo"), QStringLiteral("WHERE"),
                    QStringLiteral("(PaymentHistory.CreditID = Credits.CreditID)"),
                    QStringLiteral(" AND (Debtors.DebtorID = Credits.DebtorID)"),
                    QStringLiteral(" AND (PaymentHistory.PaymentID = :PaymentID)")});
    ds->BindInteger("PaymentID", paymentId);
    // Both columns are IfNull expressions, for which the engine reports no type; PaymentSum is a
    // plain column and needs no such help.
    ds->SetFieldKind(QStringLiteral("Total"), FieldKind::Money);
    ds->SetFieldKind(QStringLiteral("AheadSum"), FieldKind::Money);
    return open({}, std::move(ds));
}

std::unique_ptr<TDataSet> TDataAccessFacade::SelectCreditPayments(int creditId)
{
    requireCredit(creditId);
    QStringList lines;
    AppendPaymentRowsSelect(&lines);
    lines << QStringLiteral(" AND (PaymentHistory.CreditID = :CreditID)")
          << QStringLiteral("ORDER BY PaymentHistory.PaymentDate, PaymentHistory.PaymentID");
    auto ds = std::make_unique<TDataSet>(Connection, lines);
    ds->BindInteger("CreditID", creditId);
    ds->SetFieldKind(QStringLiteral("Total"), FieldKind::Money);
    auto result = open({}, std::move(ds));
    // Everything is hidden first and the five wanted columns are then switched on one by one. The
    // order matters, as hiding afterwards would undo them; a column added to the shared select
    // stays invisible here until it is listed.
    result->HideAllColumns();
    result->SetColumnDisplay(QStringLiteral("PaymentID"), true, QStringLiteral("Код платежа"), 12);
    result->SetColumnDisplay(QStringLiteral("PaymentDate"), true, QStringLiteral("Дата платежа"), 20);
    result->SetColumnDisplay(QStringLiteral("PaymentSum"), true, QStringLiteral("Платёж, руб"), 15);
    result->SetColumnDisplay(QStringLiteral("AheadSum"), true, QStringLiteral("Опережение, руб"), 15);
    result->SetColumnDisplay(QStringLiteral("Total"), true, QStringLiteral("Итого, руб"), 15);
    return result;
}

std::unique_ptr<TDataSet> TDataAccessFacade::SelectPaymentsForDate(TDateTime date)
{
    QStringList lines;
    AppendPaymentRowsSelect(&lines);
    lines << QStringLiteral("AND (PaymentHistory.PaymentDate >= :StartDate AND PaymentHistory.PaymentDate <= :EndDate)")
          << QStringLiteral("ORDER BY Debtors.Surname");
    auto ds = std::make_unique<TDataSet>(Connection, lines);
    // The bounds are written with their time, unlike those for due dates. For 15 March they are
    // 00:00:00.000 and 23:59:59.999 of that day, whatever time the argument carries.
    ds->BindRawText("StartDate", DateToSQLText(false, DateOf(date)));
    ds->BindRawText("EndDate", DateToSQLText(false, EndOfDay(date)));
    ds->SetFieldKind(QStringLiteral("Total"), FieldKind::Money);
    return open({}, std::move(ds));
}

} // namespace quorvan
