#include "NoHScrollTreeView.h"

#include <QHeaderView>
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

} // namespace quorvan
