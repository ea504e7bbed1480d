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
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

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
    ReversalsGrid->setMaximumHeight(160);
    // The reason of an undone payment may be long: it wraps within its column.
    ReversalsGrid->setWordWrap(true);
    ReversalsGrid->horizontalHeader()->setStretchLastSection(true);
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
        ReversalsGrid->resizeRowsToContents();
        // As tall as its rows (a few undone payments), so the history above keeps the room.
        int rows = ReversalsGrid->horizontalHeader()->height() + 2 * ReversalsGrid->frameWidth() + 2;
        for (int r = 0; r < ReversalsGrid->model()->rowCount(); ++r) {
            rows += ReversalsGrid->rowHeight(r);
        }
        ReversalsGrid->setMaximumHeight(std::min(rows, 160));
    }
    fitColumns();
}

void TPaymentsHistoryForm::fitColumns()
{
    // Wide enough for every column of both lists, as far as the screen allows: a cut reason of an
    // undone payment reads as a different reason.
    const auto needed = [](const QTableView *grid) {
        if (!grid->model()) {
            return 0;
        }
        int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            width += grid->columnWidth(c);
        }
        return width;
    };
    const int margins = layout() ? layout()->contentsMargins().left() + layout()->contentsMargins().right() : 0;
    int wanted = std::max(needed(DBGrid1), ReversalsGrid->isVisibleTo(this) ? needed(ReversalsGrid) : 0) + margins;
    if (const QScreen *screen = this->screen()) {
        wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    }
    resize(std::max(width(), wanted), std::max(height(), 480));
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
