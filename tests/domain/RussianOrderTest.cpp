/*
 * Pins down how CompareRussian orders surnames, first by sorting a mixed list with it and
 * comparing the joined result, then by checking pair by pair that it tells different strings apart
 * and gives opposite answers when the arguments swap.
 */
#include "RussianOrder.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

using quorvan::CompareRussian;

// The order a Russian reader expects in a list of surnames; byte order put Ё before А, capitals
// before small letters and Latin before Cyrillic.
TEST(RussianOrderTest, SortsSurnamesAsAReaderDoes)
{
    QStringList names{QStringLiteral("Яковлев"),     QStringLiteral("абрамов"), QStringLiteral("Smith"),
                      QStringLiteral("Ёлкина"),      QStringLiteral("Ёлкин"),   QStringLiteral("Елкин"),
                      QStringLiteral("елкин"),       QStringLiteral("Елисеев"), QStringLiteral("Жуков"),
                      QStringLiteral("Александров"), QStringLiteral("Ежов"),    QStringLiteral("Щукина-Ёлкина"),
                      QStringLiteral("Иванов 2"),    QStringLiteral("Иванов"),  QStringLiteral("Abc")};
    // std::sort does not keep the order of equal names, so елкин and Елкин need a non-zero answer
    // for the expected string to be the only outcome.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return CompareRussian(a, b) < 0; });
    EXPECT_EQ(names.join(u','), QStringLiteral("абрамов,Александров,Ежов,Елисеев,елкин,Елкин,Ёлкин,Ёлкина,Жуков,"
                                               "Иванов,Иванов 2,Щукина-Ёлкина,Яковлев,Abc,Smith"));
}

TEST(RussianOrderTest, IsATotalOrder)
{
    const QStringList cases{QStringLiteral("Елкин"), QStringLiteral("Ёлкин"), QStringLiteral("ёлкин"),
                            QStringLiteral("ЁЛКИН"), QStringLiteral(""),      QStringLiteral("Ё")};
    for (const QString &a : cases) {
        EXPECT_EQ(CompareRussian(a, a), 0) << a.toStdString();
        for (const QString &b : cases) {
            if (a != b) {
                EXPECT_EQ(CompareRussian(a, b), -CompareRussian(b, a)) << a.toStdString() << " " << b.toStdString();
                // Needed beside the check above, which two zeros would also pass: names that
                // differ just in case or in Ё must not count as equal.
                EXPECT_NE(CompareRussian(a, b), 0) << a.toStdString() << " " << b.toStdString();
            }
        }
    }
}
