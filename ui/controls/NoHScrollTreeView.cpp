#include "NoHScrollTreeView.h"

#include <QHeaderView>

namespace quorvan {

TNoHScrollTreeView::TNoHScrollTreeView(QWidget *parent) : QTreeView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the view's width, so texts are cut at its edge instead of scrolling.
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setTextElideMode(Qt::ElideNone);
}

} // namespace quorvan
