#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QWidget;

namespace quorvan {

class TCompany;
class ICreditPenaltyInterface;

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
    QLabel *PenaltyCapsLabel, *PenaltyErrorLabel;

private:
    QWidget *m_penaltyBox = nullptr;
    // Stores the penalty fields; false with the reason shown when they are refused.
    bool savePenalties();
};

} // namespace quorvan
