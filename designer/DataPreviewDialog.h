#pragma once

#include "ReportRunner.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QSpinBox;

namespace formvane {

// "Просмотр с данными": the Quorvan database and what the report asks for (a credit, a payment,
// a debtor, a date or a month). The last answers are remembered.
class TDataPreviewDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDataPreviewDialog(QWidget *parent = nullptr);

    void SetReportName(const QString &name);
    QString DatabaseFile() const;
    quorvan::TReportRequest Request() const;

    QLineEdit *DatabaseEdit;
    QComboBox *ReportComboBox;
    QSpinBox *CreditSpin, *PaymentSpin, *DebtorSpin;
    QDateEdit *DateEdit, *MonthEdit;

    void accept() override;
};

} // namespace formvane
