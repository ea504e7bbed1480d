#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QTableView;

namespace quorvan {

class IPaymentHistoryReportInterface;
class TCredit;
class TDataSet;
class TDebtor;

// "История платежей": one credit's stored payments, with printing of the whole history and of the
// selected payment's receipt order.
class TPaymentsHistoryForm : public QDialog {
    Q_OBJECT
public:
    explicit TPaymentsHistoryForm(QWidget *parent = nullptr);
    // Throws for a missing debtor, credit or data set (in that order).
    void Execute(TDebtor *debtor, TCredit *credit, IPaymentHistoryReportInterface *reports, TDataSet *payments);
    // The payment under the grid's cursor, 0 when there is none.
    int CurrentPaymentID() const;

    QLineEdit *DebtorCodeEdit, *DebtorNameEdit, *CreditIDEdit, *ContractNumberEdit, *ContractDateEdit;
    QTableView *DBGrid1;
    QAction *MakeReportAction, *PrintOrderAction, *ClancelAction;

private:
    IPaymentHistoryReportInterface *m_reports = nullptr;
    TDataSet *m_payments = nullptr;
};

} // namespace quorvan
