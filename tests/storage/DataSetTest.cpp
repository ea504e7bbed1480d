#include "StorageFixture.h"

using namespace quorvan;
using quorvan::test::StorageTest;

class DataSetTest : public quorvan::test::EngineStorageTest {};

TEST_P(DataSetTest, CursorBookmarkFilterAndReopen)
{
    for (const char *surname : {"Петров", "Абрамов", "Иванов", "Яковлев"}) {
        addDebtor(QString::fromUtf8(surname));
    }
    auto ds = facade.SelectDebtorsList();
    int scrolls = 0;
    ds->AfterScroll = [&scrolls](TDataSet &) { ++scrolls; };
    ASSERT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Абрамов"));
    EXPECT_EQ(ds->Column(ds->FieldIndex(QStringLiteral("DebtorID"))).Kind, FieldKind::Integer);

    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Яковлев"));
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    ds->Prior();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Петров"));
    EXPECT_EQ(scrolls, 2);

    const auto bookmark = ds->GetBookmark();
    addDebtor(QStringLiteral("Борисов"));
    ds->Reopen();
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_TRUE(ds->GotoBookmark(bookmark));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Петров"));

    ds->SetColumnDisplay(QStringLiteral("Surname"), true, QStringLiteral("Фамилия"), 25);
    ds->SetFilter(QStringLiteral("DebtorID > :Above"), {{QByteArray("Above"), TDataSet::Param(qint64(2))}});
    ds->Reopen();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Борисов")) << "order kept";
    EXPECT_EQ(ds->Column(ds->FieldIndex(QStringLiteral("Surname"))).Caption, QStringLiteral("Фамилия"));
    EXPECT_FALSE(ds->GotoBookmark(TFieldValue(qint64(1))));

    ds->ClearFilter();
    ds->Reopen();
    EXPECT_EQ(ds->RecordCount(), 5);
}

QUORVAN_ON_BOTH_ENGINES(DataSetTest);
