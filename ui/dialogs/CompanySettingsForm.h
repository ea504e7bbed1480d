#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace quorvan {

class TCompany;
class ICreditPenaltyInterface;
class ICreditCashDeskInterface;

// "Сведения о фирме": the company name and the boss's full name printed on the statements.
class TCompanySettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TCompanySettingsForm(QWidget *parent = nullptr);
    // Throws "Информация о компании не задана." without a company; on "Сохранить" the two texts go
    // back into it as typed.
    bool Execute(TCompany *company);

    QLineEdit *CompanyNameEdit, *BossNameEdit;
    // The office's penalty settings, shown when the controller lends its penalty side.
    ICreditPenaltyInterface *Penalties = nullptr;
    QLineEdit *DefaultPenaltyRateEdit, *DefaultGraceDaysEdit, *MaxPenaltyRateEdit;
    QLabel *PenaltyErrorLabel;
    QTableWidget *PenaltyCapsTable;
    // Who signs the cash documents and the law's limits of a new credit, shown when the controller
    // lends its cash desk side.
    ICreditCashDeskInterface *CashDesk = nullptr;
    QLineEdit *ChiefAccountantEdit, *CashierEdit;
    QTableWidget *DailyRateCapsTable, *MarketLimitsTable;
    QLabel *CashDeskErrorLabel;

private:
    QWidget *m_penaltyBox = nullptr;
    QWidget *m_cashDeskBox = nullptr;
    QWidget *createCashDeskBox();
    // Stores the names and the limit tables; false with the reason shown when they are refused.
    bool saveCashDesk();
    // Stores the penalty fields; false with the reason shown when they are refused.
    bool savePenalties();
};

} // namespace quorvan
