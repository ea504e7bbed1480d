#pragma once

#include "DomainObjects.h"

#include <QList>
#include <QString>

namespace quorvan {

// A stored payment with what identifies it beyond its amounts.
struct TStoredPayment {
    TPaymentHistoryItem Payment;
    int CreditID = -1;
    int OrderNumber = 0;
};

// What a re-planning payment changed, so that undoing it can put the schedule back as it was.
struct TReplanRecord {
    int PaymentID = -1;
    int CreditID = -1;
    Currency FullMustBePaymentSum; // the credit's total before the payment
    TPaymentSchedule RemovedRows;  // the rows it superseded, with their keys and flags
    QList<int> AddedRowIDs;        // the rows it added
};

// One undone payment, kept for the record.
struct TPaymentReversal {
    TStoredPayment Stored;
    QString Reason;
    TDateTime ReversedAt = 0;
};

// Rows travel as text in the journal: the stored forms, one row a line.
QString ScheduleRowsToText(const TPaymentSchedule &rows);
void ScheduleRowsFromText(const QString &text, TPaymentSchedule *rows);

// Into the record's removed rows: copies, as they stand in `current`, of the stored rows that the
// re-planned schedule marks deleted.
void RecordRemovedRows(const TPaymentSchedule &replanned, const TPaymentSchedule &current, TReplanRecord *record);

} // namespace quorvan
