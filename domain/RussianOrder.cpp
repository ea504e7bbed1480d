/*
 * Orders Windows-1251 strings by comparing them in passes over per-byte weights. The first pass
 * looks at letters alone, then length decides, then Ё against Е, then case, so a later difference
 * in letters outranks an earlier difference in case. The QString overload encodes both sides and
 * hands them to the byte overload, so both follow one order. The result is 0 only for identical
 * bytes.
 */
#include "RussianOrder.h"

#include "Win1251.h"

#include <array>
#include <cstdint>

namespace quorvan {

namespace {

// Each table is indexed by the byte value and serves one pass of the comparison.
struct TLetterWeights {
    std::array<uint16_t, 256> Primary{};
    std::array<uint8_t, 256> Secondary{}; // 1 for Ё and ё
    std::array<uint8_t, 256> Tertiary{};  // 1 for capitals
};

constexpr unsigned char CapitalYo = 0xA8;
constexpr unsigned char SmallYo = 0xB8;
constexpr unsigned char CapitalA = 0xC0; // А..Я are 0xC0..0xDF, а..я 0xE0..0xFF
constexpr unsigned char CapitalYe = 0xC5;

TLetterWeights makeWeights()
{
    TLetterWeights w;
    for (int b = 0; b < 256; ++b) {
        // Signs and blanks keep their byte's place below everything else.
        w.Primary[b] = static_cast<uint16_t>(b);
    }
    // The bands do not overlap: signs stay below 0x100, digits start there, Cyrillic at 0x200 and
    // Latin at 0x300.
    for (int d = '0'; d <= '9'; ++d) {
        w.Primary[d] = static_cast<uint16_t>(0x100 + (d - '0'));
    }
    // Ж and every later letter move up by one, so Ё takes Е's place and nothing falls between.
    for (int i = 0; i < 32; ++i) {
        const auto weight = static_cast<uint16_t>(0x200 + 2 * i);
        w.Primary[CapitalA + i] = weight;
        w.Primary[CapitalA + 32 + i] = weight;
        w.Tertiary[CapitalA + i] = 1;
    }
    // This has to follow the loop above, which sets the weight of Е (0x20A) that is copied here.
    w.Primary[CapitalYo] = w.Primary[CapitalYe];
    w.Primary[SmallYo] = w.Primary[CapitalYe];
    w.Secondary[CapitalYo] = 1;
    w.Secondary[SmallYo] = 1;
    w.Tertiary[CapitalYo] = 1;
    for (int i = 0; i < 26; ++i) {
        const auto weight = static_cast<uint16_t>(0x300 + i);
        w.Primary['A' + i] = weight;
        w.Primary['a' + i] = weight;
        w.Tertiary['A' + i] = 1;
    }
    return w;
}

const TLetterWeights &weights()
{
    // Built on the first call and shared by every later comparison.
    static const TLetterWeights w = makeWeights();
    return w;
}

template <typename Table> int compareLevel(const Table &table, std::string_view left, std::string_view right)
{
    const size_t common = std::min(left.size(), right.size());
    for (size_t i = 0; i < common; ++i) {
        // Without the cast, a Cyrillic byte could be a negative char and index outside the table.
        const int l = table[static_cast<unsigned char>(left[i])];
        const int r = table[static_cast<unsigned char>(right[i])];
        if (l != r) {
            return l < r ? -1 : 1;
        }
    }
    return 0;
}

} // namespace

int CompareRussian(std::string_view left, std::string_view right)
{
    const TLetterWeights &w = weights();
    if (int c = compareLevel(w.Primary, left, right)) {
        return c;
    }
    // A prefix comes first, whatever its case. Past this point the lengths are equal, so the
    // remaining passes cover both strings whole.
    if (left.size() != right.size()) {
        return left.size() < right.size() ? -1 : 1;
    }
    // "Елка" goes before "ёлка": Ё decides before case is looked at.
    if (int c = compareLevel(w.Secondary, left, right)) {
        return c;
    }
    if (int c = compareLevel(w.Tertiary, left, right)) {
        return c;
    }
    return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
}

int CompareRussian(const QString &left, const QString &right)
{
    // The arrays are named because the views below only point into them.
    const QByteArray l = Win1251::encode(left);
    const QByteArray r = Win1251::encode(right);
    return CompareRussian(std::string_view(l.constData(), static_cast<size_t>(l.size())),
                          std::string_view(r.constData(), static_cast<size_t>(r.size())));
}

} // namespace quorvan
