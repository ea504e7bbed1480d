#include "DataAccessFacade.h"
#include "FieldTable.h"
#include "PostgresDialect.h"
#include "Query.h"

namespace quorvan {

namespace {

// A row is unpaid while its cumulative sum exceeds what the credit has received by a kopeck or more.
// Joined per credit rather than asked per row: the credit's total is read once for all its rows.
const QString kUnpaidJoined =
    QStringLiteral("AND (s.MustBePaymentSum - IfNull(c.PaymentsSum, 0) >= 0.01)");

} // namespace

bool TDataAccessFacade::LoadSchedule(int creditId, TPaymentSchedule *schedule)
{
    if (!schedule) {
        return false;
    }
    requireCredit(creditId);
    schedule->Clear();
    TQuery q(Connection, {QStringLiteral("SELECT * FROM PaymentSchedule"), QStringLiteral("WHERE CreditID = :CreditID"),
                          QStringLiteral("ORDER BY PaymentDate, ScheduleID")});
    q.BindInteger("CreditID", creditId);
    ReadRows(q, ScheduleFields(), *schedule);
    return true;
}

bool TDataAccessFacade::LoadScheduleRowForDate(int creditId, TPaymentScheduleItem *row, TDateTime moment)
{
    if (!row) {
        return false;
    }
    requireCredit(creditId);
    TQuery q(Connection, {QStringLiteral("SELECT * FROM PaymentSchedule"),
                          QStringLiteral("WHERE (CreditID = :CreditID) AND (PaymentDate >= :PaymentDate)"),
                          QStringLiteral("ORDER BY PaymentDate")});
    q.BindInteger("CreditID", creditId);
    q.BindRawText("PaymentDate", DateToSQLText(true, moment));
    if (q.Next()) {
        ScheduleFields().Read(q, *row);
    }
    return true;
}

void TDataAccessFacade::InsertSchedule(int creditId, TPaymentSchedule *schedule)
{
    if (!schedule) {
        return;
    }
    requireCredit(creditId);
    inTransaction([&] {
        for (const auto &row : *schedule) {
            insertScheduleRow(creditId, *row);
        }
    });
}

void TDataAccessFacade::InsertScheduleRow(int creditId, TPaymentScheduleItem *row)
{
    if (!row) {
        return;
    }
    requireCredit(creditId);
    insertScheduleRow(creditId, *row);
}

void TDataAccessFacade::insertScheduleRow(int creditId, const TPaymentScheduleItem &row)
{
    const auto &table = ScheduleFields();
    write(table.Insert(), [&](TQuery &q) {
        q.BindInteger(table.Owner, creditId);
        table.Bind(q, row);
    });
}

void TDataAccessFacade::UpdateScheduleRow(TPaymentScheduleItem *row)
{
    if (!row) {
        return;
    }
    if (!ScheduleRowExists(row->GetID())) {
        throw Exception(QStringLiteral("Записи %1 в графике выплат не существует.").arg(row->GetID()));
    }
    const auto &table = ScheduleFields();
    write(table.Update(), [&](TQuery &q) {
        table.Bind(q, *row);
        q.BindInteger(table.Key, row->GetID());
    });
}

bool TDataAccessFacade::ScheduleRowExists(int scheduleId)
{
    return exists({QStringLiteral("SELECT ScheduleID FROM PaymentSchedule"),
                   QStringLiteral("WHERE ScheduleID = :ScheduleID")},
                  "ScheduleID", scheduleId);
}

void TDataAccessFacade::DeleteScheduleRow(int scheduleId)
{
    deleteRows("PaymentSchedule", "ScheduleID", scheduleId);
}

void TDataAccessFacade::DeleteScheduleOfCredit(int creditId)
{
    deleteRows("PaymentSchedule", "CreditID", creditId);
}

void TDataAccessFacade::SaveScheduleChanges(int creditId, TPaymentSchedule *schedule)
{
    if (!schedule) {
        return;
    }
    requireCredit(creditId);
    // A schedule re-planned twice before saving holds superseded new rows (ID −1, Deleted) and
    // edited rows that a later re-plan superseded: neither may reach the file.
    TTransaction transaction(Connection);
    for (const auto &row : *schedule) {
        if (row->Deleted && row->GetID() != -1) {
            DeleteScheduleRow(row->GetID());
        }
    }
    for (const auto &row : *schedule) {
        if (row->GetID() == -1 && !row->Deleted) {
            insertScheduleRow(creditId, *row);
        }
    }
    for (const auto &row : *schedule) {
        if (row->Changed && !row->Deleted && row->GetID() != -1) {
            UpdateScheduleRow(row.get());
        }
    }
    transaction.commit();
}

void TDataAccessFacade::InsertPayment(int creditId, TPaymentHistoryItem *payment)
{
    if (!payment) {
        return;
    }
    requireCredit(creditId);
    const auto &table = PaymentFields();
    payment->SetID(insert(table.Insert(QStringLiteral(";")), [&](TQuery &q) {
        q.BindInteger(table.Owner, creditId);
        table.Bind(q, *payment);
    }));
}

bool TDataAccessFacade::LoadLastPayment(int creditId, TPaymentHistoryItem *payment)
{
    if (!payment) {
        return false;
    }
    requireCredit(creditId);
    TQuery q(Connection, {QStringLiteral("SELECT * FROM PaymentHistory"), QStringLiteral("WHERE CreditID = :CreditID"),
                          QStringLiteral("ORDER BY PaymentDate DESC")});
    q.BindInteger("CreditID", creditId);
    if (!q.Next()) {
        return false;
    }
    payment->PaymentDate = q.Value("PaymentDate").AsDateTime();
    return true;
}

void TDataAccessFacade::DeletePaymentsOfCredit(int creditId)
{
    deleteRows("PaymentHistory", "CreditID", creditId);
}

bool TDataAccessFacade::DataBaseStateExists()
{
    TQuery q(Connection, {QStringLiteral("SELECT * FROM DataBaseState")});
    return q.Next();
}

TDateTime TDataAccessFacade::GetLastSchedulesDelayUpdate()
{
    TQuery q(Connection, {QStringLiteral("SELECT * FROM DataBaseState")});
    return q.Next() ? q.Value("LastSchedulesDelayUpdate").AsDateTime() : 0;
}

void TDataAccessFacade::InsertDataBaseState(TDateTime moment)
{
    write({QStringLiteral("INSERT INTO DataBaseState(LastSchedulesDelayUpdate)"), QStringLiteral("VALUES (:TheDateTime)")},
          [&](TQuery &q) { q.BindDateTime("TheDateTime", moment); });
}

void TDataAccessFacade::UpdateDataBaseState(TDateTime moment)
{
    write({QStringLiteral("UPDATE DataBaseState"), QStringLiteral("SET LastSchedulesDelayUpdate = :TheDateTime")},
          [&](TQuery &q) { q.BindDateTime("TheDateTime", moment); });
}

TDateTime TDataAccessFacade::serverNow()
{
    TQuery q(Connection, {QString::fromLatin1(TPostgresDialect::ServerToday())});
    return q.Next() ? q.Value("Now").AsDateTime() : Clock::Now();
}

void TDataAccessFacade::UpdateSchedulesDelay()
{
    retrying([this] { updateSchedulesDelay(); });
}

void TDataAccessFacade::updateSchedulesDelay()
{
    // Workstations' clocks disagree; on a server its own clock says what "today" is, unless the
    // program's clock is fixed (tests, a tool's "as of").
    TDateTime today = Clock::Today();
    if (Connection.IsServer() && !Clock::fixedNow()) {
        today = DateOf(serverNow());
    }
    const TDateTime soon = today + 3;
    // Rows already carrying the mark are skipped: rewriting them changes nothing but costs a page
    // write each, which on a large office file is most of the work. Schedule rows always belong to
    // an existing credit (they are deleted with it), so the join loses none.
    // The three updates and the time stamp are one unit: an interrupted run leaves the flags as
    // they were and the stamp unmoved, so the next run does the whole work again.
    TTransaction transaction(Connection, TWriteLock::Exclusive);
    if (Connection.IsServer()) {
        Connection.Exec(TPostgresDialect::NoStatementTimeout());
    }
    {
        TQuery q(Connection, {QStringLiteral("UPDATE PaymentSchedule"), QStringLiteral("SET WasDelay = 1"),
                              QStringLiteral("WHERE ScheduleID IN (SELECT s.ScheduleID FROM Credits c"),
                              QStringLiteral("JOIN PaymentSchedule s ON s.CreditID = c.CreditID"),
                              QStringLiteral("WHERE (s.PaymentDate < :TheDate)"), kUnpaidJoined,
                              QStringLiteral("AND (IfNull(s.WasDelay, 0) = 0))")});
        q.BindRawText("TheDate", DateToSQLText(true, today));
        q.Exec();
    }
    {
        // An unpaid row due by Soon is either due before today — and then the statement above has
        // just marked it overdue — or due from today to Soon: two small sets instead of all rows.
        TQuery q(Connection,
                 {QStringLiteral("UPDATE PaymentSchedule"), QStringLiteral("SET ActiveDelay = 1"),
                  QStringLiteral("WHERE ScheduleID IN (SELECT s.ScheduleID FROM PaymentSchedule s"),
                  QStringLiteral("JOIN Credits c ON c.CreditID = s.CreditID"),
                  QStringLiteral("WHERE (s.WasDelay <> 0) AND (s.PaymentDate <= :TheDate)"), kUnpaidJoined,
                  QStringLiteral("AND (IfNull(s.ActiveDelay, 0) = 0)"), QStringLiteral("UNION"),
                  QStringLiteral("SELECT s.ScheduleID FROM PaymentSchedule s"),
                  QStringLiteral("JOIN Credits c ON c.CreditID = s.CreditID"),
                  QStringLiteral("WHERE (s.PaymentDate >= :Today) AND (s.PaymentDate <= :TheDate)"), kUnpaidJoined,
                  QStringLiteral("AND (IfNull(s.ActiveDelay, 0) = 0))")});
        q.BindRawText("Today", DateToSQLText(true, today));
        q.BindRawText("TheDate", DateToSQLText(true, soon));
        q.Exec();
    }
    {
        TQuery q(Connection,
                 {QStringLiteral("UPDATE PaymentSchedule"), QStringLiteral("SET ActiveDelay = 0"), QStringLiteral("WHERE"),
                  QStringLiteral("    (ActiveDelay <> 0)"),
                  QStringLiteral("AND ((MustBePaymentSum - IfNull((SELECT Credits.PaymentsSum FROM Credits WHERE "
                                 "Credits.CreditID = PaymentSchedule.CreditID), 0) < 0.01) OR (PaymentDate > :TheDate))")});
        q.BindRawText("TheDate", DateToSQLText(true, soon));
        q.Exec();
    }
    const TDateTime now = Connection.IsServer() && !Clock::fixedNow() ? serverNow() : Clock::Now();
    if (DataBaseStateExists()) {
        UpdateDataBaseState(now);
    } else {
        InsertDataBaseState(now);
    }
    transaction.commit();
}

} // namespace quorvan
