#pragma once

#include "DomainObjects.h"

class QStandardItemModel;
class QTreeView;

namespace quorvan {

// The details tree: the four roots "ФИО", "Паспорт", "Адресс", "Телефоны" always, each filled
// field under its root, and only the roots with some text expanded.
void FillDebtorDetailsTree(const TDebtor &debtor, QStandardItemModel *model, QTreeView *view);

} // namespace quorvan
