#pragma once

#include <QDialog>

class QComboBox;

namespace quorvan {

class TConstraintedEdit;

// "Выбор месяца": a month list and a year box, for the month forecast.
class TSelectMonthForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectMonthForm(QWidget *parent = nullptr);
    bool Execute();
    // 1..12, or 0 when nothing is selected.
    int GetMonth() const;
    // The typed year; the current year when the box does not hold a whole number.
    int GetYear() const;

    QComboBox *MonthComboBox;
    TConstraintedEdit *YearEdit;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace quorvan
