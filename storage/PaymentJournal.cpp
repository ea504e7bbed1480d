// The payment journal: what re-planning payments changed, and the payments undone. Files made
// before the journal existed get its tables when they are first needed; nothing else changes, so
// the file stays readable by the same program version.

#include "PaymentJournal.h"

#include "DataAccessFacade.h"
#include "FieldTable.h"
#include "Query.h"

#include <QStringList>
#include <memory>

namespace quorvan {

// Writes one line per row with nine cells: the ID, the date, five amounts and two flags.
// ScheduleRowsFromText reads them by position, so order and count must change in both places, and
// texts already stored keep the old form. Cells are not escaped, so none may contain a semicolon
// or a line break.
QString ScheduleRowsToText(const TPaymentSchedule &rows)
{
    QStringList lines;
    for (const auto &row : rows) {
        lines << QStringList{QString::number(row->GetID()),
                             DateTimeToStoredText(row->PaymentDate),
                             row->Balance.toStoredText(),
                             row->MustBePaymentSum.toStoredText(),
                             row->PayingOff.toStoredText(),
                             row->CreditPercents.toStoredText(),
                             row->Annua.toStoredText(),
                             QString::number(row->WasDelay ? 1 : 0),
                             QString::number(row->ActiveDelay ? 1 : 0)}
                     .join(u';');
    }
    return lines.join(u'\n');
}

// Saves the rows that re-planning deletes in the state they had before it: the copy comes from
// current, since the row in replanned may carry changed values. A deleted row with ID −1, or with
// an ID that current lacks, is passed over. If replanned holds 5 (deleted), 6 (kept) and −1
// (deleted), only current's row 5 is recorded. Copies are appended to what the record already
// holds.
void RecordRemovedRows(const TPaymentSchedule &replanned, const TPaymentSchedule &current, TReplanRecord *record)
{
    for (const auto &row : replanned) {
        const int index = row->Deleted && row->GetID() != -1 ? current.IndexOfID(row->GetID()) : -1;
        if (index >= 0) {
            auto copy = std::make_unique<TPaymentScheduleItem>();
            copy->Assign(current.GetItem(index));
            record->RemovedRows.Add(std::move(copy));
        }
    }
}

void ScheduleRowsFromText(const QString &text, TPaymentSchedule *rows)
{
    if (!rows) {
        return;
    }
    rows->Clear();
    // An empty text yields no lines and so an empty list, matching what ScheduleRowsToText writes
    // for no rows.
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split(u';');
        // Only the number of cells is checked. A damaged number or date inside a cell passes as 0
        // or a default amount. When this throws, rows from earlier lines are already in the list.
        if (cells.size() != 9) {
            throw EDatabaseError(QStringLiteral("Запись журнала платежей повреждена: «%1».").arg(line.left(80)));
        }
        auto row = std::make_unique<TPaymentScheduleItem>();
        row->SetID(cells[0].toInt());
        row->PaymentDate = StoredTextToDateTime(cells[1]);
        Currency *money[] = {&row->Balance, &row->MustBePaymentSum, &row->PayingOff, &row->CreditPercents, &row->Annua};
        // The array follows the order in which the amounts were written, cells 2 to 6: i = 3 reads
        // cell 5 into CreditPercents.
        for (int i = 0; i < 5; ++i) {
            *money[i] = Currency::fromStoredText(cells[2 + i]).value_or(Currency());
        }
        row->WasDelay = cells[7] == QLatin1String("1");
        row->ActiveDelay = cells[8] == QLatin1String("1");
        rows->Add(std::move(row));
    }
}

void TDataAccessFacade::EnsurePaymentJournal()
{
    // A server database is made with the journal.
    if (Connection.IsServer()) {
        return;
    }
    // Asked before every journal statement: a read answers it, and only a file that lacks the
    // tables takes the write lock once to add them.
    {
        // Both names are counted in one query, so 2 means nothing is to be done, while 0 or 1 goes
        // on to the statements below.
        TQuery q(Connection, {QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' "
                                             "AND name IN ('PaymentReplans', 'PaymentReversals')")});
        if (q.Next() && q.Value("n").AsInt() == 2) {
            return;
        }
    }
    // IF NOT EXISTS lets a file that has just one of the tables gain the other without an error.
    inTransaction([this] {
        // With PaymentID as the primary key, a payment can have one re-planning record; a second
        // insert for it fails.
        TQuery(Connection, {QStringLiteral("CREATE TABLE IF NOT EXISTS PaymentReplans (PaymentID INTEGER PRIMARY KEY, "
                                           "CreditID INTEGER, FullMustBePaymentSum CURRENCY, RemovedRows TEXT, "
                                           "AddedRows TEXT)")})
            .Exec();
        // InsertReversal leaves ReversalID out, and SQLite then numbers the row itself, as it does
        // for an INTEGER PRIMARY KEY.
        TQuery(Connection,
               {QStringLiteral("CREATE TABLE IF NOT EXISTS PaymentReversals (ReversalID INTEGER PRIMARY KEY, "
                               "PaymentID INTEGER, CreditID INTEGER, PaymentDate DATETIME, "
                               "PaymentSum CURRENCY, AheadSum CURRENCY, OrderNumber INTEGER, Reason TEXT, "
                               "ReversedAt DATETIME)")})
            .Exec();
        TQuery(Connection,
               {QStringLiteral("CREATE INDEX IF NOT EXISTS ReversalsByCredit ON PaymentReversals (CreditID)")})
            .Exec();
    });
}

// The row is chosen by the ID already set in the object. On false the object is unchanged; on true
// the table's fields are filled, but not the owning DebtorID.
bool TDataAccessFacade::LoadCredit(TCredit *credit)
{
    if (!credit) {
        return false;
    }
    TQuery q(Connection, {QStringLiteral("SELECT * FROM Credits"), QStringLiteral("WHERE CreditID = :CreditID")});
    q.BindInteger("CreditID", credit->GetID());
    if (!q.Next()) {
        return false;
    }
    CreditFields().Read(q, *credit);
    return true;
}

bool TDataAccessFacade::LoadStoredPayment(int paymentId, TStoredPayment *stored)
{
    if (!stored) {
        return false;
    }
    TQuery q(Connection,
             {QStringLiteral("SELECT * FROM PaymentHistory"), QStringLiteral("WHERE PaymentID = :PaymentID")});
    q.BindInteger("PaymentID", paymentId);
    if (!q.Next()) {
        return false;
    }
    PaymentFields().Read(q, stored->Payment);
    // InsertReversal copies these two values into the journal, so they have to be loaded while the
    // payment's row still exists.
    stored->CreditID = q.Value("CreditID").AsInt();
    stored->OrderNumber = q.Value("OrderNumber").AsInt();
    return true;
}

// The latest is judged by payment date, not by order of entry: payment 12 of 5 March wins over
// payment 15 of 1 March. On equal dates the higher ID wins. Gives −1 when the credit has no
// payments.
int TDataAccessFacade::LatestPaymentID(int creditId)
{
    TQuery q(Connection, {QStringLiteral("SELECT PaymentID FROM PaymentHistory WHERE CreditID = :CreditID"),
                          QStringLiteral("ORDER BY PaymentDate DESC, PaymentID DESC LIMIT 1")});
    q.BindInteger("CreditID", creditId);
    return q.Next() ? q.Value("PaymentID").AsInt() : -1;
}

// Sorted by key, not by payment date, so the list need not follow the schedule in time. Empty when
// the credit has no rows.
QList<int> TDataAccessFacade::ScheduleIDsOfCredit(int creditId)
{
    TQuery q(Connection, {QStringLiteral("SELECT ScheduleID FROM PaymentSchedule"),
                          QStringLiteral("WHERE CreditID = :CreditID ORDER BY ScheduleID")});
    q.BindInteger("CreditID", creditId);
    QList<int> ids;
    while (q.Next()) {
        ids << q.Value("ScheduleID").AsInt();
    }
    return ids;
}

// Removed rows are stored in full, because they can no longer be looked up in the schedule; added
// rows need only their IDs, so 41 and 42 become "41,42".
void TDataAccessFacade::RecordReplan(const TReplanRecord &record)
{
    EnsurePaymentJournal();
    QStringList added;
    for (int id : record.AddedRowIDs) {
        added << QString::number(id);
    }
    write({QStringLiteral(
               "INSERT INTO PaymentReplans (PaymentID, CreditID, FullMustBePaymentSum, RemovedRows, AddedRows)"),
           QStringLiteral("VALUES (:PaymentID, :CreditID, :FullMustBePaymentSum, :RemovedRows, :AddedRows)")},
          [&](TQuery &q) {
              q.BindInteger("PaymentID", record.PaymentID);
              q.BindInteger("CreditID", record.CreditID);
              q.BindMoney("FullMustBePaymentSum", record.FullMustBePaymentSum);
              // Both texts are bound raw here and fetched with RawText in LoadReplan; the two
              // sides must stay paired.
              q.BindRawText("RemovedRows", ScheduleRowsToText(record.RemovedRows));
              q.BindRawText("AddedRows", added.join(u','));
          });
}

// False means a null target or a payment without a re-planning record. A damaged RemovedRows text
// throws out of ScheduleRowsFromText after some fields are already set, so the record must not be
// used then.
bool TDataAccessFacade::LoadReplan(int paymentId, TReplanRecord *record)
{
    if (!record) {
        return false;
    }
    EnsurePaymentJournal();
    TQuery q(Connection, {QStringLiteral("SELECT * FROM PaymentReplans WHERE PaymentID = :PaymentID")});
    q.BindInteger("PaymentID", paymentId);
    if (!q.Next()) {
        return false;
    }
    record->PaymentID = paymentId;
    record->CreditID = q.Value("CreditID").AsInt();
    record->FullMustBePaymentSum = q.Value("FullMustBePaymentSum").AsCurrency();
    ScheduleRowsFromText(q.RawText("RemovedRows"), &record->RemovedRows);
    // The loop below appends, so a reused record would keep its old IDs without this;
    // ScheduleRowsFromText clears its own list.
    record->AddedRowIDs.clear();
    for (const QString &id : q.RawText("AddedRows").split(u',', Qt::SkipEmptyParts)) {
        record->AddedRowIDs << id.toInt();
    }
    return true;
}

// Does not create the journal itself, so PaymentReplans must already exist, as it does after
// RecordReplan or LoadReplan.
void TDataAccessFacade::DeleteReplan(int paymentId)
{
    deleteRows("PaymentReplans", "PaymentID", paymentId);
}

// Inserts a removed row under its former ScheduleID, so the key column goes in front: ScheduleID,
// CreditID, PaymentDate and so on. The ID must be free, or the primary key refuses the row.
// WasDelay and ActiveDelay are Kept columns, so the values in row are not written.
void TDataAccessFacade::RestoreScheduleRow(int creditId, const TPaymentScheduleItem &row)
{
    const auto &table = ScheduleFields();
    QStringList columns = table.WrittenColumns(true);
    columns.prepend(QString::fromLatin1(table.Key));
    write(InsertLines(table.Table, columns), [&](TQuery &q) {
        q.BindInteger(table.Key, row.GetID());
        q.BindInteger(table.Owner, creditId);
        table.Bind(q, row);
    });
}

// Names only PaymentHistory; the schedule and the re-planning record have their own calls,
// RestoreScheduleRow and DeleteReplan.
void TDataAccessFacade::DeletePayment(int paymentId)
{
    deleteRows("PaymentHistory", "PaymentID", paymentId);
}

// Stores the payment's values and not just its ID, so the entry stays complete once the row in
// PaymentHistory is deleted.
void TDataAccessFacade::InsertReversal(const TPaymentReversal &reversal)
{
    EnsurePaymentJournal();
    write({QStringLiteral("INSERT INTO PaymentReversals (PaymentID, CreditID, PaymentDate, PaymentSum, AheadSum, "
                          "OrderNumber, Reason, ReversedAt)"),
           QStringLiteral("VALUES (:PaymentID, :CreditID, :PaymentDate, :PaymentSum, :AheadSum, :OrderNumber, :Reason, "
                          ":ReversedAt)")},
          [&](TQuery &q) {
              q.BindInteger("PaymentID", reversal.Stored.Payment.GetID());
              q.BindInteger("CreditID", reversal.Stored.CreditID);
              q.BindDateTime("PaymentDate", reversal.Stored.Payment.PaymentDate);
              q.BindMoney("PaymentSum", reversal.Stored.Payment.PaymentSum);
              q.BindMoney("AheadSum", reversal.Stored.Payment.AheadSum);
              q.BindInteger("OrderNumber", reversal.Stored.OrderNumber);
              q.BindString("Reason", reversal.Reason);
              q.BindDateTime("ReversedAt", reversal.ReversedAt);
          });
}

// Lists the credit's undone payments in the order they were recorded; the caller owns the returned
// dataset.
std::unique_ptr<TDataSet> TDataAccessFacade::SelectPaymentReversals(int creditId)
{
    EnsurePaymentJournal();
    auto ds = std::make_unique<TDataSet>(
        Connection,
        QStringList{QStringLiteral("SELECT PaymentID, PaymentDate, PaymentSum, AheadSum, Reason, ReversedAt"),
                    QStringLiteral("FROM PaymentReversals WHERE CreditID = :CreditID ORDER BY ReversalID")});
    // Bound before open takes ds over; after the move only result may be used. The headings are
    // matched by column name, so they must follow the SELECT list.
    ds->BindInteger("CreditID", creditId);
    auto result = open({}, std::move(ds));
    result->SetColumnDisplay(QStringLiteral("PaymentID"), true, QStringLiteral("Код платежа"));
    result->SetColumnDisplay(QStringLiteral("PaymentDate"), true, QStringLiteral("Дата платежа"));
    result->SetColumnDisplay(QStringLiteral("PaymentSum"), true, QStringLiteral("Платёж, руб"));
    result->SetColumnDisplay(QStringLiteral("AheadSum"), true, QStringLiteral("Опережение, руб"));
    result->SetColumnDisplay(QStringLiteral("Reason"), true, QStringLiteral("Причина отмены"));
    result->SetColumnDisplay(QStringLiteral("ReversedAt"), true, QStringLiteral("Отменён"));
    return result;
}

} // namespace quorvan
