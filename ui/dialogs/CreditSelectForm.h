#pragma once

#include "HeadShakeForm.h"

class QAction;
class QLabel;
class QLineEdit;
class QTreeWidget;

namespace quorvan {

class TCreditHeader;
class TCreditsList;
class TDebtor;

// "Выбор кредита": the credit a debtor's payment goes to, when the debtor has more than one.
class TCreditSelectForm : public THeadShakeForm {
    Q_OBJECT
public:
    explicit TCreditSelectForm(QWidget *parent = nullptr);
    // Throws for missing credits or debtor; a preselected position outside the list selects nothing.
    bool Execute(TCreditsList *credits, TDebtor *debtor, int preselected);
    int SelectedIndex() const;
    void OkActionExecute();

    QLineEdit *DebtorCodeEdit, *DebtorNameEdit;
    QTreeWidget *CreditListView;
    QLabel *InfoLabel;
    QAction *OkAction, *CancelAction;

private:
    TCreditsList *m_credits = nullptr;
    TCreditHeader *m_header = nullptr;
};

} // namespace quorvan
