#include "DynamicMainMenu.h"

#include <QMenu>

namespace quorvan {

namespace {

QString withoutHotkeyMarks(QString caption)
{
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(u'&');
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption;
}

bool sameCaption(const QString &a, const QString &b)
{
    return QString::compare(withoutHotkeyMarks(a), withoutHotkeyMarks(b), Qt::CaseInsensitive) == 0;
}

} // namespace

TDynamicMenuItem::TDynamicMenuItem(QObject *parent) : QAction(parent)
{
    connect(this, &QAction::triggered, this, [this] {
        if (OnClick) {
            OnClick(this);
        }
        if (OnExtClick) {
            OnExtClick(this);
        }
    });
}

TDynamicMainMenu::TDynamicMainMenu(QWidget *parent) : QMenuBar(parent) {}

TDynamicMenuItem *TDynamicMainMenu::CreateDynamicItem()
{
    return new TDynamicMenuItem(this);
}

QAction *TDynamicMainMenu::findIn(const QList<QAction *> &actions, const QString &caption) const
{
    for (QAction *action : actions) {
        if (sameCaption(action->text(), caption)) {
            return action;
        }
        if (action->menu()) {
            if (QAction *found = findIn(action->menu()->actions(), caption)) {
                return found;
            }
        }
    }
    return nullptr;
}

QAction *TDynamicMainMenu::FindItemByCaption(const QString &caption, QAction *root) const
{
    if (!root) {
        return findIn(actions(), caption);
    }
    return root->menu() ? findIn(root->menu()->actions(), caption) : nullptr;
}

bool TDynamicMainMenu::AddItemUnder(const QString &parentCaption, QAction *item)
{
    if (!item) {
        return false;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        QAction *parent = nullptr;
        for (QAction *top : actions()) {
            if (sameCaption(top->text(), parentCaption)) {
                parent = top;
                break;
            }
        }
        if (!parent) {
            parent = FindItemByCaption(parentCaption);
        }
        if (parent) {
            if (!parent->menu()) {
                parent->setMenu(new QMenu(parent->text(), this));
            }
            parent->menu()->addAction(item);
            return true;
        }
        addMenu(parentCaption);
    }
    return false;
}

TDynamicMenuItem *TDynamicMainMenu::AddDynamicItemEx(const QString &parentCaption, const QString &caption,
                                                     TExtDynamicItemClickEvent onClick,
                                                     TExtDynamicItemClickEvent onExtClick, int imageIndex, int itemData)
{
    TDynamicMenuItem *item = CreateDynamicItem();
    item->setText(caption);
    item->OnClick = std::move(onClick);
    item->OnExtClick = std::move(onExtClick);
    if (imageIndex >= 0 && imageIndex < Images.size()) {
        item->setIcon(Images[imageIndex]);
    }
    item->ItemData = itemData;
    if (!parentCaption.isEmpty()) {
        AddItemUnder(parentCaption, item);
    } else {
        addAction(item);
    }
    return item;
}

TDynamicMenuItem *TDynamicMainMenu::AddDynamicItem(const QString &parentCaption, const QString &caption, int imageIndex,
                                                   int itemData)
{
    return AddDynamicItemEx(parentCaption, caption, OnDynamicItemClick, OnExtDynamicItemClick, imageIndex, itemData);
}

void RebuildHistoryMenu(TDynamicMainMenu *menu, const QStringList &entries, int imageIndex)
{
    if (!menu) {
        return;
    }
    if (QAction *parent = menu->FindItemByCaption(RecentDatabasesCaption); parent && parent->menu()) {
        const QList<QAction *> old = parent->menu()->actions();
        parent->menu()->clear();
        qDeleteAll(old);
    }
    for (int i = int(entries.size()) - 1; i >= 0; --i) {
        // A path with "&" in it must not turn into a hotkey mark.
        QString caption = entries[i];
        caption.replace(u'&', QStringLiteral("&&"));
        menu->AddDynamicItem(RecentDatabasesCaption, caption, imageIndex, 0)->Tag = i;
    }
}

} // namespace quorvan
