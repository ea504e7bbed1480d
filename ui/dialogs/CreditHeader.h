#pragma once

#include <QWidget>

class QLineEdit;

namespace quorvan {

class TCredit;
class TDebtor;

// The "Должник:" row (code and full name) and, when asked for, the "Кредит:" row (code, contract
// number and date) that the credit and payment dialogs show above their own contents.
class TCreditHeader : public QWidget {
    Q_OBJECT
public:
    TCreditHeader(bool withCredit, QWidget *parent);
    void ShowDebtor(const TDebtor &debtor);
    void ShowCredit(const TCredit &credit);

    QLineEdit *DebtorCodeEdit, *DebtorNameEdit;
    // Null without the credit row.
    QLineEdit *CreditIDEdit = nullptr, *ContractNumberEdit = nullptr, *ContractDateEdit = nullptr;
};

} // namespace quorvan
