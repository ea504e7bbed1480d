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

    void setReportName(const QString &name);
    QString databaseFile() const;
    quorvan::TReportRequest request() const;

    QLineEdit *DatabaseEdit;
    QComboBox *ReportComboBox;
    QSpinBox *CreditSpin, *PaymentSpin, *DebtorSpin;
    QDateEdit *DateEdit, *MonthEdit;

    void accept() override;
};

} // namespace formvane
