#include "DesignRenderer.h"
#include "DesignerFixtures.h"

#include <gtest/gtest.h>

using namespace formvane;

namespace {

QStringList textsOf(const TDesignRenderer &renderer)
{
    QStringList out;
    for (const report::TPreparedPage &page : renderer.sheet().pages)
        for (const report::TDrawItem &it : page.items)
            if (it.type == report::TDrawItem::Type::Text)
                out << it.text;
    return out;
}

} // namespace

TEST(DesignRenderer, ShowsFieldsByNameWhateverTheirFormatOrCondition)
{
    TemplateCopy copy(QStringLiteral("payments.frf"));
    TDesignRenderer renderer;
    renderer.update(copy.document.templ(), copy.document.layout());
    const QStringList texts = textsOf(renderer);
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
    EXPECT_EQ(renderer.update(doc.templ(), doc.layout()).size(), 7);
    EXPECT_TRUE(renderer.update(doc.templ(), doc.layout()).isEmpty());
    doc.select({{3, 1}});
    doc.moveSelection({-1, 0});
    EXPECT_EQ(renderer.update(doc.templ(), doc.layout()), QList<int>{3});
    // A wider margin moves every object on the paper.
    doc.setProperty({TEditTarget::Kind::Page, -1, -1}, QStringLiteral("marginLeft"), QStringLiteral("15"));
    EXPECT_EQ(renderer.update(doc.templ(), doc.layout()).size(), 7);
}
