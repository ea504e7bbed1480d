#pragma once

#include <QDialog>

class QLabel;
class QTableWidget;

namespace quorvan {

class ICreditDebtLoadInterface;

// "Правила ПДН": the dated rows of the debt load (from a date: the credit size that needs the
// figure, the limit above which the notice is handed, the upper band of the quarterly report) and
// the income sources refused from a date. The administrator's; the rule of a contract is the row in
// force on its date.
class TDebtLoadSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TDebtLoadSettingsForm(ICreditDebtLoadInterface &debtLoads, QWidget *parent = nullptr);
    // True once the rows were saved.
    bool Execute();
    // Saves what the tables hold; false with the reason shown when it is refused.
    bool Save();

    QTableWidget *RulesTable, *BansTable;
    QLabel *ErrorLabel;

private:
    ICreditDebtLoadInterface &m_debtLoads;
};

} // namespace quorvan
