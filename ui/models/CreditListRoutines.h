#pragma once

#include "DomainObjects.h"

#include <QString>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;

namespace quorvan {

// The columns of the credits list, in order; the penalty column is the main window's only.
namespace CreditColumns {
enum : int {
    Code,
    Contract,
    ContractDate,
    Size,
    Payments,
    Ahead,
    Delays,
    ActiveDelays,
    State,
    Penalty,
    Count = Penalty
};
}

// The credits list shared by the main window and the credit selection: one row per credit, in
// list order, each row pointing at its credit (owned by the list, never by the view).
void SetUpCreditsListView(QTreeWidget *view);
// A last column of unpaid penalties, filled by FillCreditsListView's `penaltyOf`.
void AddPenaltyColumn(QTreeWidget *view);
void FillCreditsListView(const TCreditsList *credits, QTreeWidget *view,
                         const std::function<QString(int creditId)> &penaltyOf = {});
// The penalty column of the rows already shown (they may have been filled before anyone could
// say what the credits owe).
void FillPenaltyColumn(QTreeWidget *view, const std::function<QString(int creditId)> &penaltyOf);
// Paid off: silver; an active delay: red; two or more delays: bold as well.
void ColorCreditListItem(QTreeWidget *view, QTreeWidgetItem *item);
// The credit a row points at, or null.
TCredit *CreditOfItem(const QTreeWidgetItem *item);

} // namespace quorvan
