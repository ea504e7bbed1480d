#pragma once

#include "DomainObjects.h"

class QStandardItemModel;
class QTreeView;

namespace quorvan {

// The details tree: the four roots "ФИО", "Паспорт", "Адресс", "Телефоны" always, each filled
// field under its root, and only the roots with some text expanded.
// penaltyOwed: the borrower's unpaid penalty as shown, empty when none (then no branch for it).
void FillDebtorDetailsTree(const TDebtor &debtor, QStandardItemModel *model, QTreeView *view,
                           const QString &penaltyOwed = QString());

} // namespace quorvan
