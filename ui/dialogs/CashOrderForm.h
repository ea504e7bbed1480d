#pragma once

#include "CashBookService.h"

#include <QDialog>
#include <optional>

class QAction;
class QDateEdit;
class QLabel;
class QLineEdit;

namespace quorvan {

// "Приходный кассовый ордер" or "Расходный кассовый ордер" that is no borrower's payment and no
// credit paid out: the amount, the basis, the person and the correspondent account.
class TCashOrderForm : public QDialog {
    Q_OBJECT
public:
    explicit TCashOrderForm(QWidget *parent = nullptr);
    // Fills the request on "Записать"; the kind is the request's.
    bool Execute(TCashOrderRequest &request);
    // The request as typed (the amount zero while it does not read as money).
    TCashOrderRequest Typed() const;

    QLineEdit *AmountEdit, *BasisEdit, *PersonEdit, *AccountEdit;
    QLabel *PersonLabel, *ErrorLabel;
    QAction *OkAction, *CancelAction;

private:
    TCashOrder::Kind m_kind = TCashOrder::Receipt;
};

// The cash book's start (typed once: the date and the balance in the desk at its beginning) and
// the cash limit from a date.
class TCashBookSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TCashBookSettingsForm(QWidget *parent = nullptr);
    bool Execute(std::optional<TCashBookStart> &start, QList<TCashLimitRow> &limits);

    QDateEdit *StartDateEdit, *LimitDateEdit;
    QLineEdit *StartAmountEdit, *LimitAmountEdit;
    QLabel *ErrorLabel;
    QAction *OkAction, *CancelAction;
};

} // namespace quorvan
