/*
 * Lets the user choose a month from a list and type a year, both starting at today's. Execute()
 * reports whether the choice was confirmed, and GetMonth() and GetYear() then read it straight
 * from the widgets. Keys typed into the year field pass through eventFilter() first.
 */
#include "SelectMonthForm.h"

#include "ConstraintedEdit.h"
#include "DateTime.h"
#include "FormParts.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvan {

TSelectMonthForm::TSelectMonthForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectMonthForm"));
    setWindowTitle(QStringLiteral("Выбор месяца"));
    const auto [ok, cancel] = OkCancelActions(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Выберите месяц "), this));
    layout->addWidget(GreyNote(QStringLiteral("и нажмите кнопку «OK»"), this));
    auto *grid = new QGridLayout;
    MonthComboBox = new QComboBox(this);
    MonthComboBox->setObjectName(QStringLiteral("MonthComboBox"));
    MonthComboBox->setMaxVisibleItems(12);
    // A Russian program names the months in Russian, whatever the workstation's language.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (int month = 1; month <= 12; ++month) {
        // The standalone form is the one for a month named without a day. The names are added in
        // calendar order, because GetMonth() works from the position alone.
        MonthComboBox->addItem(russian.standaloneMonthName(month, QLocale::LongFormat));
    }
    const QDate today = DateTimeToDate(Clock::Today());
    // List positions start at 0 and months at 1, so March is set as index 2 and GetMonth() turns
    // it back into 3.
    MonthComboBox->setCurrentIndex(today.month() - 1);
    YearEdit = new TConstraintedEdit(this);
    YearEdit->setObjectName(QStringLiteral("YearEdit"));
    YearEdit->setText(QString::number(today.year()));
    // Without this registration eventFilter() would not see the year field's keys.
    YearEdit->installEventFilter(this);
    grid->addWidget(GreyNote(QStringLiteral("месяц"), this, MonthComboBox), 0, 0);
    grid->addWidget(GreyNote(QStringLiteral("год"), this, YearEdit), 0, 1);
    grid->addWidget(MonthComboBox, 1, 0);
    grid->addWidget(YearEdit, 1, 1);
    layout->addLayout(grid);
    AddDialogFoot(layout, this, {ok, cancel});
}

bool TSelectMonthForm::Execute()
{
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

int TSelectMonthForm::GetMonth() const
{
    return MonthComboBox->currentIndex() + 1;
}

int TSelectMonthForm::GetYear() const
{
    bool ok = false;
    const int year = YearEdit->text().toInt(&ok);
    // Empty text or text that is not a whole number falls back to the current year, so the caller
    // gets a number and no error.
    return ok ? year : DateTimeToDate(Clock::Today()).year();
}

bool TSelectMonthForm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true swallows the event, so a key refused by the filter never reaches the field.
    // Everything else goes on to the base class.
    if (watched == YearEdit && FilterWholeNumberKey(event)) {
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quorvan
