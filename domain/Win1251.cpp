/*
 * Converts between Unicode text and single-byte text: ASCII maps to itself, А..я by a fixed
 * offset, and the rest through one table. Decoding indexes that table and encoding searches it
 * backwards in byteFor, so the two directions cannot drift apart. Text has to pass
 * firstUnencodable before encode, which reports no loss itself.
 */
#include "Win1251.h"

#include <array>

namespace quorvan {

namespace {

// Bytes 0x80..0xBF; 0xC0..0xFF are А..я in order, 0x00..0x7F are ASCII. 0x98 has no character.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

int byteFor(char16_t ch)
{
    if (ch < 0x80) {
        return ch;
    }
    if (ch >= 0x0410 && ch <= 0x044F) {
        return 0xC0 + (ch - 0x0410);
    }
    // U+FFFD only marks the unassigned byte 0x98, so it is never matched. Ё (0x0401) sits at index
    // 40 and gives 0xA8.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == ch && ch != 0xFFFD) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

} // namespace

QString Win1251::decode(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, byte 0xC0 would be negative and pass for ASCII without this cast.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out.append(QChar(b));
        } else if (b >= 0xC0) {
            out.append(QChar(static_cast<char16_t>(0x0410 + (b - 0xC0))));
        } else {
            out.append(QChar(kHigh[b - 0x80]));
        }
    }
    return out;
}

int Win1251::firstUnencodable(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (byteFor(text.at(i).unicode()) < 0) {
            return i;
        }
    }
    return -1;
}

QByteArray Win1251::encode(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const int b = byteFor(ch.unicode());
        out.append(static_cast<char>(b < 0 ? '?' : b));
    }
    return out;
}

} // namespace quorvan
