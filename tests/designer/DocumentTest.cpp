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

QRectF rectOf(const TDesignDocument &doc, TObjectRef ref)
{
    return TObjectGeometry::rect(*doc.object(ref));
}

// In groups.frf: band 1 is the "ByYear" header with two texts, the first at x 3.3, y 1, 40 × 6 mm.
const TObjectRef yearDate{1, 0};
const TObjectRef yearDebtor{1, 1};

} // namespace

TEST(DesignDocument, OpenedAndSavedUnchangedGivesTheSameBytes)
{
    for (const QString &name : sampleTemplates()) {
        SCOPED_TRACE(name.toStdString());
        TemplateCopy copy(name);
        const QByteArray original = copy.bytes();
        EXPECT_FALSE(copy.document.isModified());
        copy.document.save();
        EXPECT_EQ(copy.bytes().toStdString(), original.toStdString());
    }
    EXPECT_EQ(sampleTemplates().size(), 3);
}

TEST(DesignDocument, NewReportIsOneEmptyPageWithoutAFile)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    copy.document.newReport();
    EXPECT_EQ(copy.document.templ(), TReportTemplate());
    EXPECT_FALSE(copy.document.hasFile());
    EXPECT_FALSE(copy.document.isModified());
    EXPECT_EQ(copy.document.layout().sheetSize(), QSizeF(210, 297));
    EXPECT_THROW(copy.document.save(), report::EReportError);
}

// Every edit is undone to exactly the model it started from and redone to exactly its result.
TEST(DesignDocument, EveryEditUndoesAndRedoesToTheSameModel)
{
    struct Case {
        const char *name;
        std::function<void(TDesignDocument &)> edit;
    };
    const Case cases[] = {
        {"mouse move with snap",
         [](TDesignDocument &d) {
             d.select({yearDate, yearDebtor});
             d.beginDrag();
             d.dragMove({4.2, 0.4}, true);
             d.dragMove({10.2, 0.6}, true);
             d.commitDrag(QStringLiteral("Перемещение"));
         }},
        {"arrow key move",
         [](TDesignDocument &d) {
             d.select({yearDebtor}), d.moveSelection({-1, 0});
         }},
        {"resize by a handle",
         [](TDesignDocument &d) {
             d.select({yearDate});
             d.beginDrag();
             d.dragResize(yearDate, TDesignDocument::RightEdge | TDesignDocument::TopEdge, {5.4, -0.6}, true);
             d.commitDrag(QStringLiteral("Размер"));
         }},
        {"resize by keys",
         [](TDesignDocument &d) {
             d.select({yearDebtor}), d.resizeSelection({2, -1});
         }},
        {"align right",
         [](TDesignDocument &d) {
             d.select({yearDate, yearDebtor}), d.align(TDesignDocument::Align::Right);
         }},
        {"same size",
         [](TDesignDocument &d) {
             d.select({{3, 1}, {3, 0}}), d.makeSameSize(TDesignDocument::SameSize::Both);
         }},
        {"band reorder", [](TDesignDocument &d) { d.moveBand(1, +1); }},
        {"band height drag",
         [](TDesignDocument &d) {
             d.beginDrag();
             d.dragBandHeight(3, 7.7, true);
             d.commitDrag(QStringLiteral("Высота"));
         }},
        {"property edit",
         [](TDesignDocument &d) {
             d.setProperty({TEditTarget::Kind::Object, 3, 1}, QStringLiteral("align"), QStringLiteral("center"));
         }},
        {"property reset",
         [](TDesignDocument &d) {
             d.setProperty({TEditTarget::Kind::Page, -1, -1}, QStringLiteral("marginLeft"), QString());
         }},
        {"report title",
         [](TDesignDocument &d) {
             d.setProperty({TEditTarget::Kind::Report, -1, -1}, QStringLiteral("title"), QStringLiteral("Иначе"));
         }},
        {"delete",
         [](TDesignDocument &d) {
             d.select({{3, 0}, {3, 2}}), d.deleteSelection();
         }},
        {"copy and paste",
         [](TDesignDocument &d) {
             d.select({yearDate, {3, 2}}), d.paste(d.copySelection(), 5);
         }},
        {"field drop",
         [](TDesignDocument &d) {
             d.addField(5, {61.3, 0.2}, QStringLiteral("PaymentSum"));
         }},
        {"add band", [](TDesignDocument &d) { d.addBand(TBand::Type::Summary); }},
        {"add child band", [](TDesignDocument &d) { d.setCurrentBand(6), d.addBand(TBand::Type::Child); }},
        {"delete band", [](TDesignDocument &d) { d.deleteBand(5); }},
        {"add total", [](TDesignDocument &d) { d.addTotal(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateCopy copy(QStringLiteral("groups.frf"));
        TDesignDocument &doc = copy.document;
        const TReportTemplate before = doc.templ();
        c.edit(doc);
        const TReportTemplate after = doc.templ();
        EXPECT_FALSE(after == before);
        EXPECT_EQ(doc.undoStack()->count(), 1);
        EXPECT_TRUE(doc.isModified());
        doc.undoStack()->undo();
        EXPECT_EQ(doc.templ(), before);
        EXPECT_FALSE(doc.isModified());
        doc.undoStack()->redo();
        EXPECT_EQ(doc.templ(), after);
        // What was saved after the edit loads back as the same model.
        doc.save();
        EXPECT_EQ(report::TTemplateReader::load(copy.path()), after);
    }
}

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
        doc.setGrid(c.grid);
        doc.select({yearDate, yearDebtor});
        doc.beginDrag();
        doc.dragMove(c.delta, c.snap);
        doc.commitDrag(QStringLiteral("Перемещение"));
        EXPECT_NEAR(rectOf(doc, yearDate).x(), c.expectedDate.x(), 1e-9);
        EXPECT_NEAR(rectOf(doc, yearDate).y(), c.expectedDate.y(), 1e-9);
        EXPECT_NEAR(rectOf(doc, yearDebtor).x(), c.expectedDebtor.x(), 1e-9);
        EXPECT_NEAR(rectOf(doc, yearDebtor).y(), c.expectedDebtor.y(), 1e-9);
        EXPECT_EQ(rectOf(doc, yearDate).size(), QSizeF(40, 6));
    }
}

TEST(DesignDocument, AlignAndSameSizeFollowTheFirstSelected)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TDesignDocument &doc = copy.document;
    doc.select({yearDebtor, yearDate});
    doc.align(TDesignDocument::Align::Left);
    EXPECT_EQ(rectOf(doc, yearDate).x(), 50.0);
    doc.select({{3, 1}, {3, 0}});
    doc.makeSameSize(TDesignDocument::SameSize::Width);
    EXPECT_EQ(rectOf(doc, {3, 0}).size(), QSizeF(40, 6));
    doc.align(TDesignDocument::Align::HCenter);
    EXPECT_EQ(rectOf(doc, {3, 0}).x(), 60.0);
    // The line's two ends move along with its box.
    doc.select({{3, 1}, {3, 2}});
    doc.align(TDesignDocument::Align::Right);
    EXPECT_EQ(rectOf(doc, {3, 2}), QRectF(0, 6, 100, 0));
    EXPECT_EQ(doc.undoStack()->count(), 3); // the last one changed nothing and left no step
}

TEST(DesignDocument, BandsShowInPrintOrderAndMoveAmongTheirKind)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TDesignDocument &doc = copy.document;
    EXPECT_EQ(TDesignLayout::printOrder(doc.templ()), (QList<int>{6, 1, 2, 3, 5, 4, 0}));
    const TDesignLayout layout = doc.layout();
    EXPECT_EQ(layout.bandRect(6), QRectF(12.5, 10 + TDesignLayout::CaptionMm, 125.5, 12));
    EXPECT_EQ(layout.bandRect(1).top(), layout.bandRect(6).bottom() + TDesignLayout::CaptionMm);

    EXPECT_FALSE(doc.canMoveBand(3, -1)); // the only data band
    EXPECT_FALSE(doc.canMoveBand(1, -1));
    EXPECT_TRUE(doc.canMoveBand(1, +1));
    doc.select({yearDate});
    doc.moveBand(1, +1);
    EXPECT_EQ(doc.templ().bands().at(2).name(), QStringLiteral("ByYear"));
    EXPECT_EQ(doc.selection(), (QList<TObjectRef>{{2, 0}})); // the selection went with its band
    // Now ByMonth is the outer group: its footer closes last.
    EXPECT_EQ(TDesignLayout::printOrder(doc.templ()), (QList<int>{6, 1, 2, 3, 4, 5, 0}));
}

TEST(DesignDocument, FieldsAndPastedObjectsLandOnTheirBand)
{
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    TDesignDocument &doc = copy.document;
    const TObjectRef field = doc.addField(3, {12.4, 1.2}, QStringLiteral("PaymentsTotal"));
    ASSERT_TRUE(field.isValid());
    EXPECT_EQ(doc.object(field)->text(QStringLiteral("text")), QStringLiteral("[PaymentsTotal]"));
    EXPECT_EQ(rectOf(doc, field).topLeft(), QPointF(12, 1));
    EXPECT_EQ(doc.selection(), QList<TObjectRef>{field});

    EXPECT_FALSE(doc.paste(QStringLiteral("не шаблон"), 3));
    doc.select({{1, 0}, {1, 5}});
    ASSERT_TRUE(doc.paste(doc.copySelection(), 4));
    EXPECT_EQ(doc.templ().bands().at(4).objects().size(), 3);
    EXPECT_EQ(doc.selection(), (QList<TObjectRef>{{4, 1}, {4, 2}}));
    EXPECT_EQ(doc.object({4, 2})->text(QStringLiteral("text")), QStringLiteral("Остаток"));

    // Onto the band they came from, the copies step aside so that they can be seen.
    doc.select({field});
    ASSERT_TRUE(doc.paste(doc.copySelection(), 3));
    EXPECT_EQ(rectOf(doc, {3, 3}), QRectF(13, 2, 30, 5));
}
