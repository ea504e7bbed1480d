#pragma once

#include <QAction>
#include <QIcon>
#include <QList>
#include <QMenuBar>
#include <functional>

namespace quorvan {

class TDynamicMenuItem;
using TExtDynamicItemClickEvent = std::function<void(TDynamicMenuItem *sender)>;

// A menu item made at run time. Tag carries the caller's value (the history index for the
// recent-databases items).
class TDynamicMenuItem : public QAction {
    Q_OBJECT
public:
    explicit TDynamicMenuItem(QObject *parent);

    int Tag = 0;
    int ItemData = 0;
    TExtDynamicItemClickEvent OnClick;
    TExtDynamicItemClickEvent OnExtClick;
};

// The main menu bar that can place items under an item found by its caption.
class TDynamicMainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit TDynamicMainMenu(QWidget *parent = nullptr);

    TExtDynamicItemClickEvent OnDynamicItemClick;
    TExtDynamicItemClickEvent OnExtDynamicItemClick;
    // The menu's image list; an item's image index picks from it.
    QList<QIcon> Images;

    TDynamicMenuItem *CreateDynamicItem();
    // Depth first below root (the whole menu when root is null); "&" marks and letter case are ignored.
    QAction *FindItemByCaption(const QString &caption, QAction *root = nullptr) const;
    // Places item as the last child of the item captioned parentCaption, creating that parent at the
    // end of the menu bar when it exists nowhere.
    bool AddItemUnder(const QString &parentCaption, QAction *item);
    TDynamicMenuItem *AddDynamicItemEx(const QString &parentCaption, const QString &caption,
                                       TExtDynamicItemClickEvent onClick, TExtDynamicItemClickEvent onExtClick,
                                       int imageIndex, int itemData);
    TDynamicMenuItem *AddDynamicItem(const QString &parentCaption, const QString &caption, int imageIndex,
                                     int itemData);

private:
    QAction *findIn(const QList<QAction *> &actions, const QString &caption) const;
};

// The caption of the recent-databases submenu, spelled as the office knows it.
inline const QString RecentDatabasesCaption = QStringLiteral("Поледние подключённые базы данных");

// Refills the recent-databases submenu newest first; each item's Tag is its index in the list, and
// its click reaches menu->OnDynamicItemClick.
void RebuildHistoryMenu(TDynamicMainMenu *menu, const QStringList &entries, int imageIndex = 12);

} // namespace quorvan
