#pragma once

#include "DataSet.h"
#include "DomainObjects.h"
#include "PaymentJournal.h"
#include "StatementHelpers.h"

#include <QList>
#include <memory>

namespace quorvan {

// Payments and the payment journal: the re-plans payments made and the payments undone.
class TPaymentStore : public TStoreBase {
public:
    explicit TPaymentStore(TConnection &connection) : TStoreBase(connection) {}

    void InsertPayment(int creditId, TPaymentHistoryItem *payment);
    bool LoadLastPayment(int creditId, TPaymentHistoryItem *payment);
    void DeletePaymentsOfCredit(int creditId);

    bool LoadCredit(TCredit *credit);
    bool LoadStoredPayment(int paymentId, TStoredPayment *stored);
    // The credit's latest payment, −1 when it has none.
    int LatestPaymentID(int creditId);
    QList<int> ScheduleIDsOfCredit(int creditId);
    void RecordReplan(const TReplanRecord &record);
    bool LoadReplan(int paymentId, TReplanRecord *record);
    void DeleteReplan(int paymentId);
    // Puts a row back under its old key.
    void RestoreScheduleRow(int creditId, const TPaymentScheduleItem &row);
    void DeletePayment(int paymentId);
    void InsertReversal(const TPaymentReversal &reversal);
    std::unique_ptr<TDataSet> SelectPaymentReversals(int creditId);
};

} // namespace quorvan
