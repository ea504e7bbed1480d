#pragma once

#include "DateTime.h"

#include <QDialog>

class QDateTimeEdit;

namespace quorvan {

// "Выбор даты": a date picker with quick choices for today, yesterday and the day before.
class TSelectDateForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectDateForm(QWidget *parent = nullptr);
    void SetDate(TDateTime date);
    TDateTime GetDate() const;
    bool Execute();

    QDateTimeEdit *DatePicker;

private:
    void setDaysBack(int days);
};

} // namespace quorvan
