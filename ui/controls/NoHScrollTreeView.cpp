#include "NoHScrollTreeView.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace quorvan {

namespace {

// A row of the font's own height cuts off what rises above its capitals: the dots of Ё were lost
// ("Елкина" for "Ёлкина"). Each row gets the room of the tallest letter it may hold.
class TTallLettersDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QRect tallest = option.fontMetrics.boundingRect(QStringLiteral("ЁЙÅ"));
        size.setHeight(std::max(size.height(), tallest.height() + 2));
        // A view that wraps its texts: the row is as tall as the text's lines at the column's width.
        const auto *view = qobject_cast<const QTreeView *>(parent());
        if (view && view->wordWrap()) {
            int depth = 0;
            for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
                ++depth;
            }
            // The style keeps a margin either side of an item's text.
            const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
            const int width = view->columnWidth(index.column()) - depth * view->indentation() - 2 * margin;
            if (width > 0) {
                const QRect wrapped = option.fontMetrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap,
                                                                      index.data(Qt::DisplayRole).toString());
                size.setHeight(std::max(size.height(), wrapped.height() + 2));
            }
        }
        return size;
    }
};

} // namespace

TNoHScrollTreeView::TNoHScrollTreeView(QWidget *parent) : QTreeView(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column follows the view's width, so texts are cut at its edge instead of scrolling.
    header()->setStretchLastSection(true);
    header()->setSectionResizeMode(QHeaderView::Stretch);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new TTallLettersDelegate(this));
}

void TNoHScrollTreeView::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    // Wrapped rows take another height at another width.
    if (wordWrap()) {
        scheduleDelayedItemsLayout();
    }
}

} // namespace quorvan
