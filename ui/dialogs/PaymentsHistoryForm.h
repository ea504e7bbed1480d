#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QTableView;

namespace quorvan {

class IPaymentHistoryReportInterface;
class IPaymentReversalInterface;
class TCredit;
class TCreditHeader;
class TDataSet;
class TDebtor;

// "История платежей": one credit's stored payments, with printing of the whole history and of the
// selected payment's receipt order.
class TPaymentsHistoryForm : public QDialog {
    Q_OBJECT
public:
    explicit TPaymentsHistoryForm(QWidget *parent = nullptr);
    // Throws for a missing debtor, credit or data set (in that order).
    // The reversal interface and the journal of undone payments are optional.
    void Execute(TDebtor *debtor, TCredit *credit, IPaymentHistoryReportInterface *reports, TDataSet *payments,
                 IPaymentReversalInterface *reversal = nullptr, TDataSet *reversals = nullptr);
    void CancelPaymentActionExecute();
    // The payment under the grid's cursor, 0 when there is none.
    int CurrentPaymentID() const;

    QLineEdit *DebtorCodeEdit, *DebtorNameEdit, *CreditIDEdit, *ContractNumberEdit, *ContractDateEdit;
    QTableView *DBGrid1, *ReversalsGrid;
    QLabel *ReversalsLabel;
    QAction *MakeReportAction, *PrintOrderAction, *CancelPaymentAction, *ClancelAction;
    QAction *SaveForSpreadsheetAction;

private:
    void showData();
    void fitColumns();

    IPaymentHistoryReportInterface *m_reports = nullptr;
    IPaymentReversalInterface *m_reversal = nullptr;
    TDataSet *m_payments = nullptr;
    TDataSet *m_reversals = nullptr;
    TCreditHeader *m_header = nullptr;
};

} // namespace quorvan
