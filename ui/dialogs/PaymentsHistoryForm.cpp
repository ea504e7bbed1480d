#include "PaymentsHistoryForm.h"

#include "CreditHeader.h"
#include "DataSetTableModel.h"
#include "DomainObjects.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "FormParts.h"
#include "ReportData.h"
#include "ViewInterfaces.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace quorvan {

TPaymentsHistoryForm::TPaymentsHistoryForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PaymentsHistoryForm"));
    setWindowTitle(QStringLiteral("История платежей"));
    setSizeGripEnabled(true);
    MakeReportAction =
        DialogAction(this, "MakeReportAction", QStringLiteral("Распечатать всю историю"), QKeySequence());
    PrintOrderAction = DialogAction(this, "PrintOrderAction", QStringLiteral("Распечатать ордер"), QKeySequence());
    CancelPaymentAction = DialogAction(this, "CancelPaymentAction", QStringLiteral("Отменить платёж"), QKeySequence());
    CancelPaymentAction->setToolTip(QStringLiteral("Отменить ошибочный платёж (только последний по кредиту)"));
    connect(CancelPaymentAction, &QAction::triggered, this, &TPaymentsHistoryForm::CancelPaymentActionExecute);
    ClancelAction = DialogAction(this, "ClancelAction", QStringLiteral("Отмена"), QKeySequence(Qt::Key_Escape));
    connect(MakeReportAction, &QAction::triggered, this, [this] {
        if (m_reports) {
            m_reports->PrintPaymentsHistory(m_payments);
        }
    });
    connect(PrintOrderAction, &QAction::triggered, this, [this] {
        if (m_reports && m_payments) {
            m_reports->PrintPaymentOrder(CurrentPaymentID());
        }
    });
    connect(ClancelAction, &QAction::triggered, this, &QDialog::reject);
    SaveForSpreadsheetAction =
        DialogAction(this, "SaveForSpreadsheetAction", QStringLiteral("Сохранить в Excel..."), QKeySequence());
    connect(SaveForSpreadsheetAction, &QAction::triggered, this, [this] {
        if (m_reports && m_payments) {
            try {
                m_reports->SavePaymentsForSpreadsheet(m_payments);
            } catch (const Exception &e) {
                ShowErrorBox(this, e.message());
            }
        }
    });

    auto *layout = new QVBoxLayout(this);
    m_header = new TCreditHeader(true, this);
    DebtorCodeEdit = m_header->DebtorCodeEdit;
    DebtorNameEdit = m_header->DebtorNameEdit;
    CreditIDEdit = m_header->CreditIDEdit;
    ContractNumberEdit = m_header->ContractNumberEdit;
    ContractDateEdit = m_header->ContractDateEdit;
    layout->addWidget(m_header);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    layout->addWidget(RowLabel(QStringLiteral("История:"), DBGrid1, this));
    layout->addWidget(DBGrid1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ActionButton(MakeReportAction, this));
    buttons->addWidget(ActionButton(SaveForSpreadsheetAction, this));
    buttons->addStretch();
    buttons->addWidget(ActionButton(CancelPaymentAction, this));
    buttons->addWidget(ActionButton(PrintOrderAction, this));
    layout->addLayout(buttons);
    ReversalsGrid = new QTableView(this);
    ReversalsGrid->setObjectName(QStringLiteral("ReversalsGrid"));
    ReversalsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ReversalsGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ReversalsGrid->verticalHeader()->hide();
    ReversalsGrid->setMaximumHeight(120);
    ReversalsLabel = RowLabel(QStringLiteral("Отменённые платежи:"), ReversalsGrid, this);
    layout->addWidget(ReversalsLabel);
    layout->addWidget(ReversalsGrid);
    layout->addWidget(Bevel(this));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ActionButton(ClancelAction, this));
    layout->addLayout(bottom);
    resize(529, 369);
}

void TPaymentsHistoryForm::Execute(TDebtor *debtor, TCredit *credit, IPaymentHistoryReportInterface *reports,
                                   TDataSet *payments, IPaymentReversalInterface *reversal, TDataSet *reversals)
{
    if (!debtor) {
        throw Exception(QStringLiteral("Должник не задан."));
    }
    if (!credit) {
        throw Exception(QStringLiteral("Кредит не задан."));
    }
    if (!payments) {
        throw Exception(QStringLiteral("История платежей не задана."));
    }
    m_reports = reports;
    m_payments = payments;
    m_reversal = reversal;
    m_reversals = reversals;
    MakeReportAction->setEnabled(reports != nullptr);
    CancelPaymentAction->setVisible(reversal != nullptr);
    if (const QString refusal = reversal ? reversal->ReversalRefusal() : QString(); !refusal.isEmpty()) {
        CancelPaymentAction->setEnabled(false);
        CancelPaymentAction->setToolTip(refusal);
    }
    m_header->ShowDebtor(*debtor);
    m_header->ShowCredit(*credit);
    showData();
    CentreOverParent(this);
    exec();
}

void TPaymentsHistoryForm::showData()
{
    QAbstractItemModel *old = DBGrid1->model();
    DBGrid1->setModel(new TDataSetTableModel(m_payments, PaymentsListColumns(), DBGrid1));
    delete old;
    DBGrid1->resizeColumnsToContents();
    if (m_payments->RecordCount() > 0) {
        DBGrid1->selectRow(m_payments->RecordCount() - 1);
    }
    const bool anyReversed = m_reversals && m_reversals->RecordCount() > 0;
    ReversalsLabel->setVisible(anyReversed);
    ReversalsGrid->setVisible(anyReversed);
    if (m_reversals) {
        old = ReversalsGrid->model();
        ReversalsGrid->setModel(new TDataSetTableModel(m_reversals, ReversalsListColumns(), ReversalsGrid));
        delete old;
        ReversalsGrid->resizeColumnsToContents();
    }
}

void TPaymentsHistoryForm::CancelPaymentActionExecute()
{
    const int paymentId = CurrentPaymentID();
    if (!m_reversal || paymentId == 0) {
        return;
    }
    RunGuarded(this, [this, paymentId] {
        if (m_reversal->ReversePayment(paymentId)) {
            m_payments->Reopen();
            if (m_reversals) {
                m_reversals->Reopen();
            }
            showData();
        }
    });
}

int TPaymentsHistoryForm::CurrentPaymentID() const
{
    if (!m_payments || !DBGrid1->currentIndex().isValid()) {
        return 0;
    }
    const int row = DBGrid1->currentIndex().row();
    const int column = m_payments->FieldIndex(QStringLiteral("PaymentID"));
    return column < 0 ? 0 : m_payments->Value(row, column).AsInt();
}

} // namespace quorvan
