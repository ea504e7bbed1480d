#include "CreditSelectForm.h"

#include "CreditHeader.h"
#include "CreditListRoutines.h"
#include "DomainObjects.h"
#include "Exceptions.h"
#include "FormParts.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

TCreditSelectForm::TCreditSelectForm(QWidget *parent) : THeadShakeForm(parent)
{
    setObjectName(QStringLiteral("CreditSelectForm"));
    setWindowTitle(QStringLiteral("Выбор кредита"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    std::tie(OkAction, CancelAction) = OkCancelActions(this, QStringLiteral("OK"), [this] { OkActionExecute(); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Выберите кредит"), this));
    layout->addWidget(GreyNote(QStringLiteral("в счет которого будет внесен платеж."), this));
    m_header = new TCreditHeader(false, this);
    DebtorCodeEdit = m_header->DebtorCodeEdit;
    DebtorNameEdit = m_header->DebtorNameEdit;
    layout->addWidget(m_header);
    CreditListView = new QTreeWidget(this);
    CreditListView->setObjectName(QStringLiteral("CreditListView"));
    CreditListView->setAccessibleName(QStringLiteral("Кредиты"));
    SetUpCreditsListView(CreditListView);
    AddPenaltyColumn(CreditListView);
    layout->addWidget(CreditListView, 1);
    connect(CreditListView, &QTreeWidget::itemSelectionChanged, this, [this] { InfoLabel->clear(); });
    connect(CreditListView, &QTreeWidget::itemDoubleClicked, OkAction, &QAction::trigger);

    InfoLabel = AddDialogFoot(layout, this, {OkAction, CancelAction}).ErrorLine;
    InfoLabel->setObjectName(QStringLiteral("InfoLabel"));
    resize(793, 329);
}

bool TCreditSelectForm::Execute(TCreditsList *credits, TDebtor *debtor, int preselected)
{
    if (!credits) {
        throw Exception(QStringLiteral("Список кредитов не задан."));
    }
    if (!debtor) {
        throw Exception(QStringLiteral("Должник не задан."));
    }
    m_credits = credits;
    m_header->ShowDebtor(*debtor);
    FillCreditsListView(credits, CreditListView, [credits](int creditId) {
        for (const auto &credit : *credits) {
            if (credit->GetID() == creditId && credit->PenaltyOwed >= Currency::Kopeck) {
                return credit->PenaltyOwed.toDisplayString();
            }
        }
        return QString();
    });
    CreditListView->clearSelection();
    CreditListView->setCurrentItem(nullptr);
    if (preselected != -1 && credits->IndexIsValid(preselected)) {
        CreditListView->setCurrentItem(CreditListView->topLevelItem(preselected));
    }
    InfoLabel->clear();
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

int TCreditSelectForm::SelectedIndex() const
{
    const QList<QTreeWidgetItem *> selected = CreditListView->selectedItems();
    return selected.isEmpty() ? -1 : CreditListView->indexOfTopLevelItem(selected.first());
}

void TCreditSelectForm::OkActionExecute()
{
    const int index = SelectedIndex();
    const TCredit *credit = index >= 0 ? CreditOfItem(CreditListView->topLevelItem(index)) : nullptr;
    if (credit && credit->IsPayable()) {
        accept();
        return;
    }
    if (credit) {
        InfoLabel->setText(QStringLiteral("Кредит уже погашен"));
    }
    ShakeWithActionDisabled(OkAction);
}

} // namespace quorvan
