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

// A space moves on to the name, another to the patronymic: the parts before are whole, the last
// one typed is a beginning.
TEST(NameFilterTest, ASpaceMovesOnToTheNameThenThePatronymic)
{
    struct Person {
        const char *surname, *name, *patronymic;
    };
    const Person office[] = {{"Ильин", "Лев", "Петрович"},
                             {"Ильин", "Леонид", "Ёсифович"},
                             {"Ильин", "Андрей", "Львович"},
                             {"Ильина", "Людмила", "Петровна"}};
    const struct {
        const char *typed;
        std::vector<int> expected;
    } cases[] =
        {
            {"Ильин", {0, 1, 2, 3}}, {"Ильин ", {0, 1, 2}}, {"Ильин Л", {0, 1}},
            {"ильин ле", {0, 1}},    {"Ильин Лев", {0}},    {"Ильин Лев П", {0}},
            {"Ильин Леонид е", {1}}, {"Ильин Л П", {}},    // the name is whole once a space follows it
            {"Ильина Л", {3}},       {"Ильин  Л", {0, 1}}, // two blanks are one step
        };
    for (const auto &c : cases) {
        const TNameFilter filter(QString::fromUtf8(c.typed));
        std::vector<int> passed;
        for (int i = 0; i < int(std::size(office)); ++i) {
            if (filter.Matches(QString::fromUtf8(office[i].surname), QString::fromUtf8(office[i].name),
                               QString::fromUtf8(office[i].patronymic))) {
                passed.push_back(i);
            }
        }
        EXPECT_EQ(passed, c.expected) << c.typed;
    }
}

} // namespace
