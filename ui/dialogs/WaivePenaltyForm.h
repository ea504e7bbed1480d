#pragma once

#include "Currency.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;

namespace quorvan {

// "Списать пени": how much of the unpaid penalty is written off, and why; the journal keeps both
// with the time.
class TWaivePenaltyForm : public QDialog {
    Q_OBJECT
public:
    explicit TWaivePenaltyForm(QWidget *parent = nullptr);
    // unpaid: what may be written off at most; it is offered as the amount.
    bool Execute(Currency unpaid);
    Currency Amount() const;
    QString Reason() const;
    // The message that refuses what is typed, or empty.
    QString Check() const;

    QLineEdit *AmountEdit, *ReasonEdit;
    QLabel *UnpaidLabel, *ErrorLabel;
    QAction *OkAction, *CancelAction;

private:
    void update();
    Currency m_unpaid;
};

} // namespace quorvan
