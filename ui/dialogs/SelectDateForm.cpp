/*
 * Lets the user choose a date, either in the picker or through quick links. The picker itself
 * holds the value: SetDate() and the links write to it, and GetDate() reads it back. It starts at
 * the current moment, so a caller wanting another date calls SetDate() before Execute().
 */
#include "SelectDateForm.h"

#include "FormParts.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvan {

TSelectDateForm::TSelectDateForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectDateForm"));
    setWindowTitle(QStringLiteral("Выбор даты"));
    const auto [ok, cancel] = OkCancelActions(this);

    auto *layout = new QVBoxLayout(this);
    auto *title = BoldNote(QStringLiteral("Выберите дату"), this);
    layout->addWidget(title);
    layout->addWidget(GreyNote(QStringLiteral("и нажмите кнопку «OK»"), this));
    DatePicker = new QDateTimeEdit(this);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setCalendarPopup(true);
    // Only the date is displayed, though SetDate() passes a full date and time, so the value from
    // GetDate() can carry a time of day.
    DatePicker->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    DatePicker->setAccessibleName(QStringLiteral("Выберите дату"));
    LeaveDateBoxOnTab(DatePicker);
    title->setBuddy(DatePicker);
    layout->addWidget(DatePicker);
    auto *quick = new QHBoxLayout;
    // In the order of the days they stand for, as a reader scans them.
    for (auto [caption, days] : {std::pair{QStringLiteral("Позавчера"), 2}, std::pair{QStringLiteral("Вчера"), 1},
                                 std::pair{QStringLiteral("Сегодня"), 0}}) {
        auto *link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(caption), this);
        link->setObjectName(caption);
        link->setAccessibleName(caption);
        link->setCursor(Qt::PointingHandCursor);
        // The day count is copied into the lambda, because the loop variable is gone by the time a
        // link is clicked. A link changes only the picker; the user still confirms with OK.
        connect(link, &QLabel::linkActivated, this, [this, days = days] { setDaysBack(days); });
        quick->addWidget(link);
    }
    quick->addStretch();
    layout->addLayout(quick);
    AddDialogFoot(layout, this, {ok, cancel});
    SetDate(Clock::Now());
}

void TSelectDateForm::setDaysBack(int days)
{
    // Counts from the moment of the click, not from the date now in the picker, so clicking
    // "Вчера" twice gives the same day.
    SetDate(Clock::Now() - days);
}

void TSelectDateForm::SetDate(TDateTime date)
{
    DatePicker->setDateTime(DateTimeToQDateTime(date));
}

TDateTime TSelectDateForm::GetDate() const
{
    return QDateTimeToDateTime(DatePicker->dateTime());
}

bool TSelectDateForm::Execute()
{
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

} // namespace quorvan
