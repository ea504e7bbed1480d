/*
 * Checks how a design document treats edits that go past its limits. Moves and resizes are cut
 * back to the band, while property values and band edits that break a rule raise EReportError and
 * leave the template as it was. The tables run each case on a fresh copy of a sample, so no case
 * sees another's edits. A drag takes three calls in order, begin, move and commit; the other edits
 * are single calls.
 */
#include "DesignerFixtures.h"
#include "EReportError.h"
#include "ObjectGeometry.h"
#include "TemplatePrinting.h"

#include <functional>
#include <gtest/gtest.h>

using namespace formvane;
using report::TBand;
using report::TReportTemplate;

namespace {

// The result of Object() is dereferenced unchecked, so ref must name an existing object.
QRectF RectOf(const TDesignDocument &doc, TObjectRef ref)
{
    return TObjectGeometry::Rect(*doc.Object(ref));
}

} // namespace

// groups.frf's bands are 125.5 mm wide; the "Rows" band (3) is 6 mm high and holds two texts and
// a dotted line along its bottom edge.
TEST(DesignDocumentLimits, ObjectsCannotLeaveTheirBand)
{
    // The object in ref is measured after the edit. Its two numbers are the band and the object
    // within it; expected is x, y, width and height in millimetres from the band's corner.
    struct Case {
        const char *name;
        std::function<void(TDesignDocument &)> edit;
        TObjectRef ref;
        QRectF expected;
    };
    const Case cases[] = {
        {"dragged far right and down",
         [](TDesignDocument &d) {
             // The text is 40 mm wide, so it stops at 125.5 - 40 = 85.5. It is as high as the
             // band, which leaves no room to move down.
             d.Select({{3, 1}});
             d.BeginDrag();
             d.DragMove({500, 40}, true);
             d.CommitDrag(QString());
         },
         {3, 1},
         {85.5, 0, 40, 6}},
        {"the group moves only as far as its last member can",
         [](TDesignDocument &d) {
             // Object 0 already stands at x = 0, so the whole group stays put. Limited on its own,
             // object 1 would have gone from 60 to 30.
             d.Select({{3, 0}, {3, 1}});
             d.BeginDrag();
             d.DragMove({-30, 0}, false);
             d.CommitDrag(QString());
         },
         {3, 1},
         {60, 0, 40, 6}},
        {"resized past the right and the bottom",
         [](TDesignDocument &d) {
             // Only the size changes: 50 + 75.5 reaches the right edge at 125.5, and 1 + 7 reaches
             // the bottom at 8.
             d.Select({{1, 1}});
             d.BeginDrag();
             d.DragResize({1, 1}, TDesignDocument::RightEdge | TDesignDocument::BottomEdge, {300, 30}, true);
             d.CommitDrag(QString());
         },
         {1, 1},
         {50, 1, 75.5, 7}},
        {"resized by keys past the bottom",
         [](TDesignDocument &d) {
             d.Select({{3, 0}}), d.ResizeSelection({0, 3});
         },
         {3, 0},
         {0, 0, 60, 6}},
        {"moved by a key past the top",
         [](TDesignDocument &d) {
             d.Select({{3, 0}}), d.MoveSelection({0, -1});
         },
         {3, 0},
         {0, 0, 60, 6}},
        {"a field dropped at the band's corner",
         [](TDesignDocument &d) {
             // The new field is 30 by 5 mm and is pulled back to fit: 125.5 - 30 = 95.5 and 6 - 5
             // = 1. It gets index 3, after the band's three objects.
             d.AddField(3, {120, 5.5}, QStringLiteral("X"));
         },
         {3, 3},
         {95.5, 1, 30, 5}},
        {"pasted onto a lower band",
         [](TDesignDocument &d) {
             // Band 5 is empty, so the pasted object becomes its object 0.
             d.Select({{6, 0}}), d.Paste(d.CopySelection(), 5);
         },
         {5, 0},
         {0, 0, 120, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateCopy copy(QStringLiteral("groups.frf"));
        c.edit(copy.document);
        EXPECT_EQ(RectOf(copy.document, c.ref), c.expected);
    }
}

TEST(DesignDocumentLimits, ABandDoesNotShrinkBelowItsObjects)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TDesignDocument &doc = copy.document;
    doc.BeginDrag();
    // A drag that goes too far stops at the limit without an error, unlike the typed height at the
    // end of this test.
    doc.DragBandHeight(1, -5, true);
    doc.CommitDrag(QString());
    EXPECT_EQ(doc.Templ().Bands().at(1).Height(), 7.0); // the lower text ends at 7 mm
    doc.SetBandHeight(5, 0);
    EXPECT_EQ(doc.Templ().Bands().at(5).Height(), 0.0); // an empty band may close completely
    try {
        // The objects in this band reach down to 6 mm, so 4 is refused and the message names the
        // smallest height allowed.
        doc.SetProperty({TEditTarget::Kind::Band, 3, -1}, QStringLiteral("height"), QStringLiteral("4"));
        FAIL() << "a band lower than its objects was accepted";
    } catch (const report::EReportError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("не меньше 6 мм"))) << e.Message().toStdString();
    }
}

TEST(DesignDocumentLimits, BadValuesAreRefusedWithTheirMessageAndChangeNothing)
{
    struct Case {
        const char *name;
        // Indexes that do not apply to the kind of target are -1: a band has no object index, a
        // page has neither, and a total uses only the last one.
        TEditTarget target;
        const char *property;
        const char *value;
        const char *message;
    };
    // Each message is only a fragment to be found in the full text. In the case that sets x to
    // 100, the 40 mm wide object would end at 140, past the band's 125.5.
    const Case cases[] = {
        {"unknown alignment",
         {TEditTarget::Kind::Object, 3, 1},
         "align",
         "middle",
         "ожидается одно из: left, center, right, justify"},
        {"width not a number", {TEditTarget::Kind::Object, 3, 1}, "width", "12,5", "ожидается число с точкой"},
        {"colour by name", {TEditTarget::Kind::Object, 3, 1}, "color", "red", "ожидается цвет вида #RRGGBB"},
        {"unknown display format", {TEditTarget::Kind::Object, 3, 1}, "format", "money:x", "money:x"},
        {"object pushed out of its band",
         {TEditTarget::Kind::Object, 3, 1},
         "x",
         "100",
         "внутри своей полосы (125.5 × 6 мм)"},
        {"second data band", {TEditTarget::Kind::Band, 6, -1}, "type", "masterData", "только одна полоса данных"},
        {"group without condition", {TEditTarget::Kind::Band, 2, -1}, "condition", "", "не задано условие"},
        {"margins eat the page",
         {TEditTarget::Kind::Page, -1, -1},
         "marginLeft",
         "200",
         "Поля страницы не оставляют места"},
        {"total without a name", {TEditTarget::Kind::Total, -1, 0}, "name", "", "У итога должно быть имя"},
        {"no such property", {TEditTarget::Kind::Page, -1, -1}, "colour", "#000000", "Нет свойства «colour»"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemplateCopy copy(QStringLiteral("groups.frf"));
        TDesignDocument &doc = copy.document;
        const TReportTemplate before = doc.Templ();
        try {
            doc.SetProperty(c.target, QString::fromLatin1(c.property), QString::fromUtf8(c.value));
            // Records the failure without leaving the test, so the checks below and the remaining
            // cases still run.
            ADD_FAILURE() << "accepted " << c.value;
        } catch (const report::EReportError &e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << e.Message().toStdString();
        }
        EXPECT_EQ(doc.Templ(), before);
        // A refused value must not leave a step on the undo stack either.
        EXPECT_EQ(doc.UndoStack()->count(), 0);
    }
}

TEST(DesignDocumentLimits, BandEditsThatWouldBreakTheTemplateAreRefused)
{
    TemplateCopy copy(QStringLiteral("schedule.frf"));
    TDesignDocument &doc = copy.document;
    const TReportTemplate before = doc.Templ();
    // Three refusals follow: a second data band, a footer with no group to close, and a child band
    // while no band is current, which is what -1 sets.
    EXPECT_THROW(doc.AddBand(TBand::Type::MasterData), report::EReportError);
    EXPECT_THROW(doc.AddBand(TBand::Type::GroupFooter), report::EReportError);
    doc.SetCurrentBand(-1);
    EXPECT_THROW(doc.AddBand(TBand::Type::Child), report::EReportError);
    EXPECT_EQ(doc.Templ(), before);

    // A group comes with a name and a condition, its footer finds it, and the header cannot go
    // while the footer still refers to it.
    const int header = doc.AddBand(TBand::Type::GroupHeader);
    const int footer = doc.AddBand(TBand::Type::GroupFooter);
    // The footer is tied to its header by name, through its "group" property.
    EXPECT_EQ(doc.Templ().Bands().at(footer).Item().Text(QStringLiteral("group")),
              doc.Templ().Bands().at(header).Name());
    EXPECT_THROW(doc.DeleteBand(header), report::EReportError);
    // The footer goes first, since the header is held while a footer refers to it. The header's
    // index is still good because the footer stood below it.
    doc.DeleteBand(footer);
    doc.DeleteBand(header);
    EXPECT_EQ(doc.Templ(), before);
    // Two additions and two deletions make four steps; the four refused calls added none.
    EXPECT_EQ(doc.UndoStack()->count(), 4);
}
