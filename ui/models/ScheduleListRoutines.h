#pragma once

#include "Currency.h"
#include "DateTime.h"

#include <QColor>

class QTreeWidget;

namespace quorvan {

class TPaymentSchedule;
class TPaymentScheduleItem;

// A schedule row's look: past rows pale, active delays red, a changed annuity olive or green
// against the first row's, rows that were ever overdue bold. An invalid colour is the default.
struct TScheduleRowLook {
    QColor Colour;
    bool Bold = false;
};
TScheduleRowLook ScheduleRowLook(const TPaymentScheduleItem &row, Currency referenceAnnua, TDateTime today);

// The seven columns of a schedule list: date, balance, paying-off, interest, control sum, annuity,
// overdue.
void SetUpScheduleListView(QTreeWidget *view);
// One row per item not marked deleted, each coloured and pointing to its item.
void FillScheduleListView(const TPaymentSchedule &schedule, QTreeWidget *view);
// The item a list row stands for, or null.
TPaymentScheduleItem *ScheduleItemOfRow(const QTreeWidget *view, int row);

} // namespace quorvan
