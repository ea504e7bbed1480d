/*
 * Checks a data set over the debtors list: cursor movement, bookmarks, the query filter and the
 * row filter, on both storage engines. Rows are added through the fixture and read in surname
 * order, not in the order added. The query filter and new rows take effect at Reopen, while the
 * row filter works at once on rows already read.
 */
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

    // Only real moves count as scrolls. Last and Prior each make one, while Next on the last row
    // just sets Eof, so the total is 2.
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Яковлев"));
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    ds->Prior();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Петров"));
    EXPECT_EQ(scrolls, 2);

    // The bookmark holds the row's key, not its position: Борисов sorts before Петров and moves
    // that row from index 2 to 3, yet it is found again.
    const auto bookmark = ds->GetBookmark();
    addDebtor(QStringLiteral("Борисов"));
    ds->Reopen();
    EXPECT_EQ(ds->RecordCount(), 5);
    EXPECT_TRUE(ds->GotoBookmark(bookmark));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Петров"));

    ds->SetCurrencyDisplay(QStringLiteral("Surname"), true);
    // Keys run in the order added, so those above 2 are Иванов, Яковлев and Борисов. Петров has
    // key 1, which is why its bookmark fails below.
    ds->SetFilter(QStringLiteral("DebtorID > :Above"), {{QByteArray("Above"), TDataSet::Param(qint64(2))}});
    ds->Reopen();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Борисов")) << "order kept";
    EXPECT_TRUE(ds->Column(ds->FieldIndex(QStringLiteral("Surname"))).Currency) << "settings survive a reopen";
    EXPECT_FALSE(ds->GotoBookmark(TFieldValue(qint64(1))));

    ds->ClearFilter();
    ds->Reopen();
    EXPECT_EQ(ds->RecordCount(), 5);
}

// The row filter works on the rows in hand: it narrows and widens without a query, moves the
// cursor as a reopen would, and stays across reopening until cleared.
TEST_P(DataSetTest, RowFilterNarrowsTheRowsInHand)
{
    for (const char *surname : {"Петров", "Абрамов", "Иванов", "Яковлев", "Исаев"}) {
        addDebtor(QString::fromUtf8(surname));
    }
    auto ds = facade.SelectDebtorsList();
    int resets = 0;
    struct Observer : IDataSetObserver {
        int &resets;
        explicit Observer(int &r) : resets(r) {}
        void DataSetReset() override { ++resets; }
        void DataSetScrolled() override {}
    } observer(resets);
    ds->AddObserver(&observer);
    const int surname = ds->FieldIndex(QStringLiteral("Surname"));
    const auto startsWithI = [surname](const std::vector<TFieldValue> &row) {
        return row[static_cast<size_t>(surname)].AsString().startsWith(QStringLiteral("И"));
    };
    ds->Last();
    // The cursor stood on the last of five rows, which the filter hides, so it goes to the first
    // row left.
    ds->SetRowFilter(startsWithI);
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(ds->RecordCount(), 2);
    EXPECT_EQ(ds->RecNo(), 0);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Иванов")) << "order kept";
    EXPECT_EQ(ds->Value(1, surname).AsString(), QStringLiteral("Исаев"));
    EXPECT_EQ(ds->Value(2, surname).AsString(), QString()) << "rows beyond those shown are not reachable";
    EXPECT_FALSE(ds->Locate(QStringLiteral("Surname"), TFieldValue(QStringLiteral("Петров"))));
    ds->Next();
    EXPECT_EQ(ds->GetBookmark(), TDataSet::Bookmark(ds->Value(1, 0)));

    addDebtor(QStringLiteral("Игнатов"));
    EXPECT_EQ(ds->RecordCount(), 2) << "no query until reopened";
    ds->Reopen();
    EXPECT_EQ(ds->RecordCount(), 3) << "the filter stays across reopening";
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Иванов"));

    ds->SetRowFilter([](const auto &) { return false; });
    EXPECT_TRUE(ds->IsEmpty());
    EXPECT_EQ(ds->RecNo(), -1);
    EXPECT_FALSE(ds->GetBookmark().has_value());
    // All six rows return without a reopen, Игнатов included, because the last Reopen had read it
    // and the filter only hid it.
    ds->ClearRowFilter();
    EXPECT_EQ(ds->RecordCount(), 6);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Surname")).AsString(), QStringLiteral("Абрамов"));
    // The observer is a local declared after the data set and destroyed before it, so it must be
    // taken off first.
    ds->RemoveObserver(&observer);
}

QUORVAN_ON_BOTH_ENGINES(DataSetTest);
