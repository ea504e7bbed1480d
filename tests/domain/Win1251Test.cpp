/*
 * Checks the Windows-1251 codec both ways and the index it reports for text the code page cannot
 * hold.
 */
#include "Win1251.h"

#include <gtest/gtest.h>

using quorvan::Win1251;

TEST(Win1251Test, RoundTripsEveryByte)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        // 0x98 has no character assigned in Windows-1251, so it cannot take part in the round
        // trip.
        if (b != 0x98) {
            all.append(static_cast<char>(b));
        }
    }
    const QString text = Win1251::decode(all);
    EXPECT_EQ(Win1251::firstUnencodable(text), -1);
    EXPECT_EQ(Win1251::encode(text), all);
}

TEST(Win1251Test, KnownLettersAndRefusals)
{
    EXPECT_EQ(Win1251::encode(QStringLiteral("Ёжик №1 €")), QByteArray("\xA8\xE6\xE8\xEA \xB9\x31 \x88"));
    EXPECT_EQ(Win1251::firstUnencodable(QStringLiteral("Иван 😀")), 5);
    EXPECT_EQ(Win1251::firstUnencodable(QStringLiteral("ǅ")), 0);
    EXPECT_EQ(Win1251::firstUnencodable(QStringLiteral("Тест")), -1);
}
