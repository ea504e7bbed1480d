#pragma once

#include <QDialog>

class QAction;
class QLineEdit;

namespace quorvan {

// "Отмена платежа": why a payment is undone; the journal keeps the answer.
class TReversalReasonForm : public QDialog {
    Q_OBJECT
public:
    explicit TReversalReasonForm(QWidget *parent = nullptr);
    bool Execute();
    QString Reason() const;

    QLineEdit *ReasonEdit;
    QAction *OkAction, *CancelAction;
};

} // namespace quorvan
