#pragma once

#include "DomainObjects.h"
#include "PaymentRequest.h"

#include <QDialog>

class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QVBoxLayout;

namespace quorvan {

// "Опережение": the stored schedule and the one a choice leads to, side by side; the money paid
// ahead is kept for the next payments, lowers the payment or shortens the credit.
class TAheadDecisionForm : public QDialog {
    Q_OBJECT
public:
    explicit TAheadDecisionForm(QWidget *parent = nullptr);

    // Throws for a missing credit, row or schedule (in that order). True when confirmed; then
    // Decision() tells the choice and the work schedule (when given) holds its schedule.
    bool Execute(TCredit *credit, TPaymentScheduleItem *row, Currency aheadSum, TPaymentSchedule *schedule,
                 TPaymentSchedule *work = nullptr);
    TAheadDecision Decision() const;

    // The comparison colour of row `index` of one list against the other.
    static QColor CompareColour(const TPaymentSchedule &self, const TPaymentSchedule &other, int index);

    QLineEdit *AheadAmountEdit;
    QRadioButton *JustLeaveRadioButton, *ReduceAnnuaRadioButton, *ShortenTermRadioButton;
    QLabel *CreditCloseIfRecalcLabel;
    QTreeWidget *OldListView, *NewListView;
    QAction *OkAction, *CancelAction;

private:
    // The constructor's phases.
    void createActions();
    void addChoice(QVBoxLayout *layout);
    void addLists(QVBoxLayout *layout);
    void addFoot(QVBoxLayout *layout);
    bool recompute();
    void fillList(QTreeWidget *view, const TPaymentSchedule &self, const TPaymentSchedule &other);

    TCredit *m_credit = nullptr;
    TPaymentScheduleItem *m_row = nullptr;
    Currency m_ahead;
    TPaymentSchedule *m_old = nullptr;
    TPaymentSchedule m_work;
    TPaymentSchedule m_new;
};

} // namespace quorvan
