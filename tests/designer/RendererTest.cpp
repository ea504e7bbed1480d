/*
 * Checks what the designer draws and how much of it is recalculated after an edit. Update() takes
 * the template together with its layout, refreshes the sheet and returns the indexes of the bands
 * it laid out again. One test reads the drawn texts from the sheet, the other follows those
 * returned indexes through a series of edits.
 */
#include "DesignRenderer.h"
#include "DesignerFixtures.h"

#include <gtest/gtest.h>

using namespace formvane;

namespace {

// Collects texts in drawing order across the pages and skips other item types, so lines and frames
// do not get in the way.
QStringList TextsOf(const TDesignRenderer &renderer)
{
    QStringList out;
    for (const report::TPreparedPage &page : renderer.Sheet().pages) {
        for (const report::TDrawItem &it : page.items) {
            if (it.type == report::TDrawItem::Type::Text) {
                out << it.text;
            }
        }
    }
    return out;
}

} // namespace

TEST(DesignRenderer, ShowsFieldsByNameWhateverTheirFormatOrCondition)
{
    TemplateCopy copy(QStringLiteral("payments.frf"));
    TDesignRenderer renderer;
    renderer.Update(copy.document.Templ(), copy.document.Layout());
    const QStringList texts = TextsOf(renderer);
    // Money-formatted, hidden when zero and only visible for positive sums in the file.
    EXPECT_TRUE(texts.contains(QStringLiteral("[MustBePaymentSum]"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("[PaymentDate]")));
    EXPECT_FALSE(texts.contains(QStringLiteral("0,00")));
}

TEST(DesignRenderer, LaysOutAgainOnlyTheBandsThatChanged)
{
    TemplateCopy copy(QStringLiteral("groups.frf"));
    TDesignDocument &doc = copy.document;
    TDesignRenderer renderer;
    EXPECT_EQ(renderer.Update(doc.Templ(), doc.Layout()).size(), 7);
    // The same template and layout a second time must cost nothing.
    EXPECT_TRUE(renderer.Update(doc.Templ(), doc.Layout()).isEmpty());
    doc.Select({{3, 1}});
    doc.MoveSelection({-1, 0});
    EXPECT_EQ(renderer.Update(doc.Templ(), doc.Layout()), QList<int>{3});
    // A wider margin moves every object on the paper.
    doc.SetProperty({TEditTarget::Kind::Page, -1, -1}, QStringLiteral("marginLeft"), QStringLiteral("15"));
    // The bands themselves are unchanged by the margin; the difference comes in through the
    // layout, which is why both arguments count.
    EXPECT_EQ(renderer.Update(doc.Templ(), doc.Layout()).size(), 7);
}
