#pragma once

#include <QDialog>

class QLineEdit;

namespace quorvan {

class TCompany;

// "Сведения о фирме": the company name and the boss's full name printed on the statements.
class TCompanySettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TCompanySettingsForm(QWidget *parent = nullptr);
    // Throws "Информация о компании не задана." without a company; on "Сохранить" the two texts go
    // back into it as typed.
    bool Execute(TCompany *company);

    QLineEdit *CompanyNameEdit, *BossNameEdit;
};

} // namespace quorvan
