/*
 * Exercises the designer's document model without a window: saving, undoable edits, grid snapping,
 * alignment, band order and adding or pasting objects. Each test opens a sample through
 * TemplateCopy, edits its TDesignDocument and reads the result back from the template, the layout
 * or the saved file. Objects are addressed by band index and then object index, so the expected
 * values depend on the order of bands and texts in the samples. Edits act on the current selection
 * or on an index passed in, and the undo stack shows how many steps they made.
 */
#include "DesignerFixtures.h"
#include "EReportError.h"
#include "ObjectGeometry.h"
#include "TemplatePrinting.h"
#include "TemplateReader.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using namespace formvane;
using report::TBand;
using report::TReportTemplate;

namespace {

// Gives the rectangle in millimetres relative to the object's band. The result of Object() is
// dereferenced unchecked, so the ref must name an object that exists at that moment.
QRectF RectOf(const TDesignDocument &doc, TObjectRef ref)
{
    return TObjectGeometry::Rect(*doc.Object(ref));
}

// In groups.frf: band 1 is the "ByYear" header with two texts, the first at x 3.3, y 1, 40 × 6 mm.
const TObjectRef yearDate{1, 0};
// The second text of the same header, at x 50, y 1. Both refs are plain positions: after band 1
// moves down, the date is {2, 0} and these constants point elsewhere.
const TObjectRef yearDebtor{1, 1};

} // namespace

TEST(DesignDocument, OpenedAndSavedUnchangedGivesTheSameBytes)
{
    // The bytes are read before Save() and again after it from the same path, so any reformatting
    // by the writer shows up as a difference.
    for (const QString &name : SampleTemplates()) {
        SCOPED_TRACE(name.toStdString());
        TemplateCopy copy(name);
        const QByteArray original = copy.Bytes();
        EXPECT_FALSE(copy.document.IsModified());
        copy.document.Save();
        EXPECT_EQ(copy.Bytes().toStdString(), original.toStdString());
    }
    // Guards the loop above: with an empty list of samples it would pass without comparing
    // anything.
    EXPECT_EQ(SampleTemplates().size(), 3);
}

TEST(DesignDocument, NewReportIsOneEmptyPageWithoutAFile)
{
    // Starting from a loaded file proves that NewReport() drops the old model and the old path, so
    // that Save() has nowhere to write and throws.
    TemplateCopy copy(QStringLiteral("groups.frf"));
    copy.document.NewReport();
    EXPECT_EQ(copy.document.Templ(), TReportTemplate());
    EXPECT_FALSE(copy.document.HasFile());
    EXPECT_FALSE(copy.document.IsModified());
    EXPECT_EQ(copy.document.Layout().SheetSize(), QSizeF(210, 297));
    EXPECT_THROW(copy.document.Save(), report::EReportError);
}

// Every edit is undone to exactly the model it started from and redone to exactly its result.
TEST(DesignDocument, EveryEditUndoesAndRedoesToTheSameModel)
{
    // An edit sets its own selection, because each case runs on a freshly loaded document, and
    // must leave exactly one undo step however many calls it makes.
    struct Case {
        const char *name;
        std::function<void(TDesignDocument &)> edit;
    };
    const Case cases[] = {
        {"mouse move with snap",
         [](TDesignDocument &d) {
             // A drag is bracketed by BeginDrag() and CommitDrag(); the two moves in between must
             // not become steps of their own.
             d.Select({yearDate, yearDebtor});
             d.BeginDrag();
             d.DragMove({4.2, 0.4}, true);
             d.DragMove({10.2, 0.6}, true);
             d.CommitDrag(QStringLiteral("Перемещение"));
         }},
        {"arrow key move",
         [](TDesignDocument &d) {
             // The comma operator finishes Select() before the edit starts, so the edit sees the
             // new selection.
             d.Select({yearDebtor}), d.MoveSelection({-1, 0});
         }},
        {"resize by a handle",
         [](TDesignDocument &d) {
             d.Select({yearDate});
             d.BeginDrag();
             // Edges combine as flags: right and top together act as a corner handle, changing
             // width and height in one drag.
             d.DragResize(yearDate, TDesignDocument::RightEdge | TDesignDocument::TopEdge, {5.4, -0.6}, true);
             d.CommitDrag(QStringLiteral("Размер"));
         }},
        {"resize by keys",
         [](TDesignDocument &d) {
             d.Select({yearDebtor}), d.ResizeSelection({2, -1});
         }},
        {"align right",
         [](TDesignDocument &d) {
             d.Select({yearDate, yearDebtor}), d.AlignSelection(TDesignDocument::Align::Right);
         }},
        {"same size",
         [](TDesignDocument &d) {
             // The first ref gives the size, so {3, 0} takes the width and height of {3, 1}.
             d.Select({{3, 1}, {3, 0}}), d.MakeSameSize(TDesignDocument::SameSize::Both);
         }},
        {"band reorder", [](TDesignDocument &d) { d.MoveBand(1, +1); }},
        {"band height drag",
         [](TDesignDocument &d) {
             d.BeginDrag();
             d.DragBandHeight(3, 7.7, true);
             d.CommitDrag(QStringLiteral("Высота"));
         }},
        {"property edit",
         [](TDesignDocument &d) {
             d.SetProperty({TEditTarget::Kind::Object, 3, 1}, QStringLiteral("align"), QStringLiteral("center"));
         }},
        {"property reset",
         [](TDesignDocument &d) {
             // An empty value resets the property. This counts as an edit because the sample's
             // left margin differs from what the reset gives.
             d.SetProperty({TEditTarget::Kind::Page, -1, -1}, QStringLiteral("marginLeft"), QString());
         }},
        {"report title",
         [](TDesignDocument &d) {
             d.SetProperty({TEditTarget::Kind::Report, -1, -1}, QStringLiteral("title"), QStringLiteral("Иначе"));
         }},
        {"delete",
         [](TDesignDocument &d) {
             d.Select({{3, 0}, {3, 2}}), d.DeleteSelection();
         }},
        {"copy and paste",
         [](TDesignDocument &d) {
             // The objects come from two different bands and land together on band 5.
             d.Select({yearDate, {3, 2}}), d.Paste(d.CopySelection(), 5);
         }},
        {"field drop",
         [](TDesignDocument &d) {
             d.AddField(5, {61.3, 0.2}, QStringLiteral("PaymentSum"));
         }},
        {"add band", [](TDesignDocument &d) { d.AddBand(TBand::Type::Summary); }},
        {"add child band", [](TDesignDocument &d) { d.SetCurrentBand(6), d.AddBand(TBand::Type::Child); }},
        {"delete band", [](TDesignDocument &d) { d.DeleteBand(5); }},
        {"add total", [](TDesignDocument &d) { d.AddTotal(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateCopy copy(QStringLiteral("groups.frf"));
        TDesignDocument &doc = copy.document;
        // The model is copied before and after the edit, because the document goes on changing
        // under undo and redo.
        const TReportTemplate before = doc.Templ();
        c.edit(doc);
        const TReportTemplate after = doc.Templ();
        // Without a real change, the undo and redo comparisons below would prove nothing.
        EXPECT_FALSE(after == before);
        EXPECT_EQ(doc.UndoStack()->count(), 1);
        EXPECT_TRUE(doc.IsModified());
        doc.UndoStack()->undo();
        EXPECT_EQ(doc.Templ(), before);
        // Undoing back to the loaded state also clears the modified flag, so modification follows
        // the position in the undo stack, not the fact that an edit once happened.
        EXPECT_FALSE(doc.IsModified());
        doc.UndoStack()->redo();
        EXPECT_EQ(doc.Templ(), after);
        // What was saved after the edit loads back as the same model.
        doc.Save();
        EXPECT_EQ(report::TTemplateReader::Load(copy.Path()), after);
    }
}

// The first selected object is the one that snaps, and the others move by the same distance. On
// the 1 mm grid the date goes from 3.3 + 2.0 = 5.3 to 5, a shift of 1.7, so the debtor ends at
// 51.7, off the grid. On the 2.5 mm grid y 1.3 would round to 2.5, but a text 6 mm high in a band
// of 8 mm can go no lower than 2.
TEST(DesignDocument, DragsSnapTheGrabbedObjectToTheGridUnlessFree)
{
    struct Case {
        const char *name;
        double grid;
        bool snap;
        QPointF delta;
        QPointF expectedDate, expectedDebtor;
    };
    // The date starts at (3.3, 1), the debtor at (50, 1); the header band is 8 mm high.
    const Case cases[] = {
        {"1 mm grid", 1.0, true, {2.0, 0.3}, {5, 1}, {51.7, 1}},
        {"2.5 mm grid", 2.5, true, {2.0, 0.3}, {5, 2}, {51.7, 2}}, // 2.5 would leave the band
        {"free (Alt)", 1.0, false, {2.0, 0.3}, {5.3, 1.3}, {52, 1.3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateCopy copy(QStringLiteral("groups.frf"));
        TDesignDocument &doc = copy.document;
        doc.SetGrid(c.grid);
        doc.Select({yearDate, yearDebtor});
        doc.BeginDrag();
        doc.DragMove(c.delta, c.snap);
        doc.CommitDrag(QStringLiteral("Перемещение"));
        // Sums such as 50 + 1.7 are not exact in binary, hence the tolerance.
        EXPECT_NEAR(RectOf(doc, yearDate).x(), c.expectedDate.x(), 1e-9);
        EXPECT_NEAR(RectOf(doc, yearDate).y(), c.expectedDate.y(), 1e-9);
        EXPECT_NEAR(RectOf(doc, yearDebtor).x(), c.expectedDebtor.x(), 1e-9);
        EXPECT_NEAR(RectOf(doc, yearDebtor).y(), c.expectedDebtor.y(), 1e-9);
        EXPECT_EQ(RectOf(doc, yearDate).size(), QSizeF(40, 6));
    }
}

TEST(DesignDocument, AlignAndSameSizeFollowTheFirstSelected)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TDesignDocument &doc = copy.document;
    // The debtor is selected first and stays at x 50, so the date comes to it. The order given to
    // Select() matters here.
    doc.Select({yearDebtor, yearDate});
    doc.AlignSelection(TDesignDocument::Align::Left);
    EXPECT_EQ(RectOf(doc, yearDate).x(), 50.0);
    doc.Select({{3, 1}, {3, 0}});
    doc.MakeSameSize(TDesignDocument::SameSize::Width);
    EXPECT_EQ(RectOf(doc, {3, 0}).size(), QSizeF(40, 6));
    // {3, 1} spans 60 to 100, so its centre is 80; a box 40 wide centred there starts at 60.
    doc.AlignSelection(TDesignDocument::Align::HCenter);
    EXPECT_EQ(RectOf(doc, {3, 0}).x(), 60.0);
    // The line's two ends move along with its box.
    doc.Select({{3, 1}, {3, 2}});
    // The line already ends at x 100, the right edge of {3, 1}, so this alignment has nothing to
    // move.
    doc.AlignSelection(TDesignDocument::Align::Right);
    EXPECT_EQ(RectOf(doc, {3, 2}), QRectF(0, 6, 100, 0));
    EXPECT_EQ(doc.UndoStack()->count(), 3); // the last one changed nothing and left no step
}

TEST(DesignDocument, BandsShowInPrintOrderAndMoveAmongTheirKind)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TDesignDocument &doc = copy.document;
    // The numbers are indexes in the template, listed in the order of printing. Group footers
    // close from the inner group outwards: 5 belongs to ByMonth and 4 to ByYear.
    EXPECT_EQ(TDesignLayout::PrintOrder(doc.Templ()), (QList<int>{6, 1, 2, 3, 5, 4, 0}));
    const TDesignLayout layout = doc.Layout();
    // Layout rectangles are in millimetres on the sheet, and a caption strip is reserved above
    // each band, so tops lie lower here than the band heights alone would give.
    EXPECT_EQ(layout.BandRect(6), QRectF(12.5, 10 + TDesignLayout::CaptionMm, 125.5, 12));
    EXPECT_EQ(layout.BandRect(1).top(), layout.BandRect(6).bottom() + TDesignLayout::CaptionMm);

    EXPECT_FALSE(doc.CanMoveBand(3, -1)); // the only data band
    EXPECT_FALSE(doc.CanMoveBand(1, -1));
    EXPECT_TRUE(doc.CanMoveBand(1, +1));
    doc.Select({yearDate});
    // Bands 1 and 2 swap places in the template while the footers keep indexes 4 and 5, so only
    // the nesting of the groups changes.
    doc.MoveBand(1, +1);
    EXPECT_EQ(doc.Templ().Bands().at(2).Name(), QStringLiteral("ByYear"));
    EXPECT_EQ(doc.Selection(), (QList<TObjectRef>{{2, 0}})); // the selection went with its band
    // Now ByMonth is the outer group: its footer closes last.
    EXPECT_EQ(TDesignLayout::PrintOrder(doc.Templ()), (QList<int>{6, 1, 2, 3, 4, 5, 0}));
}

TEST(DesignDocument, FieldsAndPastedObjectsLandOnTheirBand)
{
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    TDesignDocument &doc = copy.document;
    // AddField() puts the name in square brackets, snaps (12.4, 1.2) to (12, 1), selects the new
    // text and returns its ref.
    const TObjectRef field = doc.AddField(3, {12.4, 1.2}, QStringLiteral("PaymentsTotal"));
    ASSERT_TRUE(field.IsValid());
    EXPECT_EQ(doc.Object(field)->Text(QStringLiteral("text")), QStringLiteral("[PaymentsTotal]"));
    EXPECT_EQ(RectOf(doc, field).topLeft(), QPointF(12, 1));
    EXPECT_EQ(doc.Selection(), QList<TObjectRef>{field});

    // Text that is not a copied template is refused with false.
    EXPECT_FALSE(doc.Paste(QStringLiteral("не шаблон"), 3));
    doc.Select({{1, 0}, {1, 5}});
    // Band 4 held one object, so the copies are appended as 1 and 2, in the order they were
    // selected.
    ASSERT_TRUE(doc.Paste(doc.CopySelection(), 4));
    EXPECT_EQ(doc.Templ().Bands().at(4).Objects().size(), 3);
    EXPECT_EQ(doc.Selection(), (QList<TObjectRef>{{4, 1}, {4, 2}}));
    EXPECT_EQ(doc.Object({4, 2})->Text(QStringLiteral("text")), QStringLiteral("Остаток"));

    // Onto the band they came from, the copies step aside so that they can be seen.
    doc.Select({field});
    ASSERT_TRUE(doc.Paste(doc.CopySelection(), 3));
    // The copy is shifted by 1 mm both ways from (12, 1) and keeps the 30 × 5 mm size that
    // AddField() gave the original.
    EXPECT_EQ(RectOf(doc, {3, 3}), QRectF(13, 2, 30, 5));
}
