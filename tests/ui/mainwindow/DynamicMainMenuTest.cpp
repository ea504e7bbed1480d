#include "DynamicMainMenu.h"

#include <QMenu>
#include <gtest/gtest.h>

namespace quorvan::test {
namespace {

QStringList captions(QAction *parent)
{
    QStringList list;
    for (QAction *a : parent->menu()->actions()) {
        list << a->text();
    }
    return list;
}

class DynamicMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QMenu *file = menu.addMenu(QStringLiteral("&Файл"));
        file->addAction(QStringLiteral("Подключиться к базе данных..."));
        file->addMenu(RecentDatabasesCaption);
        menu.addMenu(QStringLiteral("Справка"));
        menu.OnDynamicItemClick = [this](TDynamicMenuItem *item) { clicked.append(item->Tag); };
    }
    TDynamicMainMenu menu;
    QList<int> clicked;
};

TEST_F(DynamicMenuTest, HistoryShowsNewestFirstWithTheListIndexAsTag)
{
    RebuildHistoryMenu(&menu, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QAction *recent = menu.FindItemByCaption(RecentDatabasesCaption);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(captions(recent), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    for (QAction *a : recent->menu()->actions()) {
        a->trigger();
    }
    EXPECT_EQ(clicked, (QList<int>{2, 1, 0}));

    // A rebuild replaces the items; an empty entry gives an item with an empty caption.
    RebuildHistoryMenu(&menu, {QString(), QStringLiteral("D&E")});
    EXPECT_EQ(captions(recent), (QStringList{QStringLiteral("D&&E"), QString()}));
}

TEST_F(DynamicMenuTest, CaptionsAreFoundWithoutHotkeyMarksAndLetterCase)
{
    for (const QString &caption : {QStringLiteral("&Файл"), QStringLiteral("файл"), QStringLiteral("ФАЙЛ")}) {
        QAction *found = menu.FindItemByCaption(caption);
        ASSERT_NE(found, nullptr) << caption.toStdString();
        EXPECT_EQ(found->text(), QStringLiteral("&Файл"));
    }
    EXPECT_EQ(menu.FindItemByCaption(QStringLiteral("нет такого")), nullptr);
}

TEST_F(DynamicMenuTest, AnUnknownParentBecomesANewTopLevelItem)
{
    int extClicks = 0;
    TDynamicMenuItem *item = menu.AddDynamicItemEx(
        QStringLiteral("Сервис"), QStringLiteral("Игра"), nullptr, [&](TDynamicMenuItem *) { ++extClicks; }, -1, 0);
    const QList<QAction *> top = menu.actions();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.last()->text(), QStringLiteral("Сервис"));
    EXPECT_EQ(captions(top.last()), QStringList{QStringLiteral("Игра")});
    item->trigger();
    EXPECT_EQ(extClicks, 1);
    EXPECT_FALSE(menu.AddItemUnder(QStringLiteral("Сервис"), nullptr));
}

} // namespace
} // namespace quorvan::test
