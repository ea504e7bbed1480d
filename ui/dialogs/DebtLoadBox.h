#pragma once

#include "DebtLoadService.h"

#include <QGroupBox>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvan {

// The credit editor's "ПДН заёмщика" box: the borrower's income and its source and his payments on
// credits elsewhere typed, the office's own credits added, the figure and whether the notice of
// the risk was printed and handed. It only asks and shows; the rule is TDebtLoadService::Preview.
class TDebtLoadBox : public QGroupBox {
    Q_OBJECT
public:
    explicit TDebtLoadBox(QWidget *parent = nullptr);

    // For a credit being added: the rules and the office's own monthly payments of the borrower.
    void StartAdding(const TDebtLoadSettings &settings, Currency ownPayments);
    // For a stored credit: its kept figure (or none), read-only.
    void ShowStored(const std::optional<TDebtLoad> &load);

    // The choice as typed; no input while the income box is empty.
    TDebtLoadChoice Choice() const;
    // Works the figure out for the terms shown; the box's own lines say what it needs.
    TDebtLoadPreview Update(const TCredit &credit, const TPaymentSchedule &schedule);
    const TDebtLoadPreview &Preview() const { return m_preview; }

    // Called when something typed changes the figure; and when the notice is to be printed.
    std::function<void()> Changed;
    std::function<void(const TDebtLoad &load)> PrintNotice;

    QLineEdit *IncomeEdit, *OtherPaymentsEdit;
    QComboBox *IncomeSourceBox;
    QLabel *OwnPaymentsLabel, *StateLabel;
    QCheckBox *NoticeHandedCheck;
    QPushButton *PrintNoticeButton;

private:
    TDebtLoadSettings m_settings;
    Currency m_ownPayments;
    TDebtLoadPreview m_preview;
};

} // namespace quorvan
