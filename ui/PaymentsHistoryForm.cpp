/*
 * Shows one credit's payments in a modal window and hands print commands to a report interface.
 * The constructor builds the widgets and actions once; Execute then checks its arguments, stores
 * the report and data set pointers, fills the boxes and the grid, and blocks in exec until the
 * window closes. The actions read those stored pointers when they are triggered, and the order
 * print takes its payment from the grid's current row through CurrentPaymentID.
 */
#include "PaymentsHistoryForm.h"

#include "DataSet.h"
#include "DataSetTableModel.h"
#include "DomainObjects.h"
#include "Exceptions.h"
#include "FormParts.h"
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
    MakeReportAction = DialogAction(this, "MakeReportAction", QStringLiteral("Распечатать всю историю"), QKeySequence());
    PrintOrderAction = DialogAction(this, "PrintOrderAction", QStringLiteral("Распечатать ордер"), QKeySequence());
    ClancelAction = DialogAction(this, "ClancelAction", QStringLiteral("Отмена"), QKeySequence(Qt::Key_Escape));
    // The lambdas capture this and look at m_reports on each trigger, because the pointers are
    // still null here and are set only by Execute.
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

    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Builds a frameless read-only line that looks like a label but still lets its text be
    // selected and copied.
    auto display = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setFrame(false);
        edit->setStyleSheet(QStringLiteral("background: transparent; font-weight: bold"));
        return edit;
    };
    DebtorCodeEdit = display("DebtorCodeEdit");
    DebtorNameEdit = display("DebtorNameEdit");
    CreditIDEdit = display("CreditIDEdit");
    ContractNumberEdit = display("ContractNumberEdit");
    ContractDateEdit = display("ContractDateEdit");
    grid->addWidget(RowLabel(QStringLiteral("Должник:"), DebtorNameEdit, this), 0, 0);
    grid->addWidget(DebtorCodeEdit, 0, 1);
    // The name spans columns 2 and 3, so it lines up with the contract number and date two rows
    // below.
    grid->addWidget(DebtorNameEdit, 0, 2, 1, 2);
    grid->addWidget(GreyNote(QStringLiteral("Код"), this, DebtorCodeEdit), 1, 1);
    grid->addWidget(RowLabel(QStringLiteral("Кредит:"), ContractNumberEdit, this), 2, 0);
    grid->addWidget(CreditIDEdit, 2, 1);
    grid->addWidget(ContractNumberEdit, 2, 2);
    grid->addWidget(ContractDateEdit, 2, 3);
    grid->addWidget(GreyNote(QStringLiteral("Код"), this, CreditIDEdit), 3, 1);
    // No box is passed, because RowLabel has already made ContractNumberEdit its buddy and named
    // it "Кредит:"; passing it here would overwrite that accessible name.
    grid->addWidget(GreyNote(QStringLiteral("Номер договора"), this), 3, 2);
    grid->addWidget(GreyNote(QStringLiteral("Дата договора"), this, ContractDateEdit), 3, 3);
    // Columns 2 and 3 share the spare width equally, while the captions and codes keep their
    // natural size.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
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
    buttons->addStretch();
    buttons->addWidget(ActionButton(PrintOrderAction, this));
    layout->addLayout(buttons);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ActionButton(ClancelAction, this));
    layout->addLayout(bottom);
    // An explicit resize also sets WA_Resized, which makes CentreOverParent keep this size instead
    // of calling adjustSize.
    resize(529, 369);
}

void TPaymentsHistoryForm::Execute(TDebtor *debtor, TCredit *credit, IPaymentHistoryReportInterface *reports,
                                   TDataSet *payments)
{
    // All three checks come before the first assignment, so a throw leaves the form's pointers and
    // boxes as they were.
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
    // The data set is borrowed, not owned: it must outlive exec, since the actions and
    // CurrentPaymentID read it while the window is open.
    m_payments = payments;
    // Reports may be null; the history can then be viewed but its print command is greyed.
    MakeReportAction->setEnabled(reports != nullptr);
    DebtorCodeEdit->setText(QString::number(debtor->GetID()));
    DebtorNameEdit->setText(QStringList{debtor->Surname, debtor->GetName(), debtor->PatronymicName}.join(u' '));
    CreditIDEdit->setText(QString::number(credit->GetID()));
    ContractNumberEdit->setText(credit->ContractNumber);
    ContractDateEdit->setText(QLocale().toString(DateTimeToDate(credit->ContractDate), QLocale::ShortFormat));
    // setModel takes no ownership, so the grid is made the model's parent and frees it.
    DBGrid1->setModel(new TDataSetTableModel(payments, DBGrid1));
    DBGrid1->resizeColumnsToContents();
    if (payments->RecordCount() > 0) {
        // Selecting a row also makes it current, so CurrentPaymentID has a payment from the start;
        // an empty history is left without a current row.
        DBGrid1->selectRow(0);
    }
    CentreOverParent(this);
    exec();
}

int TPaymentsHistoryForm::CurrentPaymentID() const
{
    if (!m_payments || !DBGrid1->currentIndex().isValid()) {
        return 0;
    }
    const int row = DBGrid1->currentIndex().row();
    const int column = m_payments->FieldIndex(QStringLiteral("PaymentID"));
    // The grid's row number is used directly as the data set's row, which holds only while no
    // sorting or filtering model sits between them. A data set without a PaymentID field gives 0.
    return column < 0 ? 0 : m_payments->Value(row, column).AsInt();
}

} // namespace quorvan
