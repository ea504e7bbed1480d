// The surname filter's rule, without a window.

#include "NameFilter.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

QStringList found(const QString &typed, const QStringList &surnames)
{
    const TNameFilter filter(typed);
    QStringList passed;
    for (const QString &s : surnames) {
        if (filter.Matches(s)) {
            passed << s;
        }
    }
    return passed;
}

TEST(NameFilterTest, TheWholeTypedTextIsTheSurnamesBeginningInAnyCaseWithЁAsЕ)
{
    const QStringList office{QStringLiteral("Белов"),   QStringLiteral("Белова"),  QStringLiteral("Беляева"),
                             QStringLiteral("Сидоров"), QStringLiteral("Фёдоров"), QStringLiteral("Федотов"),
                             QStringLiteral("Ёлкина"),  QStringLiteral("Елисеев"), QStringLiteral("Smith"),
                             QStringLiteral("smirnov"), QStringLiteral("ПЕТРОВ")};
    const struct {
        const char *typed;
        QStringList expected;
    } cases[] = {
        {"Бел", {QStringLiteral("Белов"), QStringLiteral("Белова"), QStringLiteral("Беляева")}},
        {"Бело", {QStringLiteral("Белов"), QStringLiteral("Белова")}},
        {"белова", {QStringLiteral("Белова")}},
        {"Беловаа", {}},
        {"сидор", {QStringLiteral("Сидоров")}},
        {"СИДОРОВ", {QStringLiteral("Сидоров")}},
        {"Федор", {QStringLiteral("Фёдоров")}},
        {"фёдо", {QStringLiteral("Фёдоров"), QStringLiteral("Федотов")}},
        {"фёдор", {QStringLiteral("Фёдоров")}},
        {"Фе", {QStringLiteral("Фёдоров"), QStringLiteral("Федотов")}},
        {"Е", {QStringLiteral("Ёлкина"), QStringLiteral("Елисеев")}},
        {"ёли", {QStringLiteral("Елисеев")}},
        {"Ёлк", {QStringLiteral("Ёлкина")}},
        {"петр", {QStringLiteral("ПЕТРОВ")}},
        {"SMI", {QStringLiteral("Smith"), QStringLiteral("smirnov")}},
        // The filter is the surname's beginning, not any part of it.
        {"ов", {}},
        {" Бел", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(found(QString::fromUtf8(c.typed), office), c.expected) << c.typed;
    }
    EXPECT_TRUE(TNameFilter(QString()).IsEmpty());
    EXPECT_EQ(found(QString(), office), office) << "nothing typed shows everyone";
}

} // namespace
