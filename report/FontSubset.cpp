/*
 * Cuts a TrueType font down to the outlines a document draws, without renumbering its glyphs.
 * SubsetTrueType reads the face's tables through the big-endian helpers, widens the wanted set
 * with the parts of composite glyphs, and copies those outlines into a new glyf table with a
 * matching loca. It then writes a table directory and the tables into one buffer. The whole-font
 * checksum comes last, since it covers the finished bytes.
 */
#include "FontSubset.h"

#include "FontFace.h"

#include <map>
#include <vector>

namespace report {

namespace {

// Each half is range-checked separately: with two bytes left, the high half is read and the low
// half is zero.
quint32 Be32(const QByteArray &d, qsizetype at)
{
    return (quint32(Be16(d, at)) << 16) | Be16(d, at + 2);
}

// Writes without a range check, unlike Be16, so the buffer must already reach at + 2.
void Put16(QByteArray &d, qsizetype at, quint16 v)
{
    d[at] = char(v >> 8);
    d[at + 1] = char(v & 0xff);
}

void Put32(QByteArray &d, qsizetype at, quint32 v)
{
    Put16(d, at, quint16(v >> 16));
    Put16(d, at + 2, quint16(v & 0xffff));
}

// Sums big-endian words modulo 2^32, a short tail padded with zeros: a tail of 01 02 counts as
// 0x01020000.
quint32 TableChecksum(const QByteArray &t)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b) {
            word = (word << 8) | (i + b < t.size() ? static_cast<uchar>(t[i + b]) : 0u);
        }
        sum += word;
    }
    return sum;
}

} // namespace

quint16 Be16(const QByteArray &d, qsizetype at)
{
    if (at < 0 || at + 2 > d.size()) {
        return 0;
    }
    return static_cast<quint16>((static_cast<uchar>(d[at]) << 8) | static_cast<uchar>(d[at + 1]));
}

qint16 Sbe16(const QByteArray &d, qsizetype at)
{
    return static_cast<qint16>(Be16(d, at));
}

QByteArray SubsetTrueType(const TFontFace &face, std::set<quint32> glyphs)
{
    QByteArray head = face.Table("head");
    const QByteArray loca = face.Table("loca");
    const QByteArray glyf = face.Table("glyf");
    const QByteArray maxp = face.Table("maxp");
    if (head.size() < 54 || glyf.isEmpty() || loca.isEmpty() || maxp.size() < 6) {
        return QByteArray();
    }
    const int count = Be16(maxp, 4);
    const bool longLoca = Sbe16(head, 50) == 1;
    auto offsetOf = [&](int g) -> qsizetype {
        // A short loca stores half the byte offset, so an entry of 30 means byte 60.
        return longLoca ? qsizetype(Be32(loca, qsizetype(g) * 4)) : qsizetype(Be16(loca, qsizetype(g) * 2)) * 2;
    };
    glyphs.insert(0);
    // Composite glyphs are drawn from others: take those too.
    std::vector<quint32> todo(glyphs.begin(), glyphs.end());
    while (!todo.empty()) {
        const quint32 g = todo.back();
        todo.pop_back();
        if (g >= quint32(count)) {
            continue;
        }
        const qsizetype start = offsetOf(int(g)), end = offsetOf(int(g) + 1);
        if (end - start < 10 || Sbe16(glyf, start) >= 0) {
            continue;
        }
        qsizetype at = start + 10;
        for (;;) {
            const quint16 flags = Be16(glyf, at);
            const quint16 component = Be16(glyf, at + 2);
            // Queueing a glyph just on its first insertion ends the walk even when composites
            // refer to one another.
            if (glyphs.insert(component).second) {
                todo.push_back(component);
            }
            // A record is flags and glyph number, then arguments and an optional scale: flags
            // 0x0021 mean word arguments, with another record 8 bytes on.
            at += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008) {
                at += 2;
            } else if (flags & 0x0040) {
                at += 4;
            } else if (flags & 0x0080) {
                at += 8;
            }
            if (!(flags & 0x0020) || at >= end) {
                break;
            }
        }
    }
    QByteArray newGlyf, newLoca;
    newLoca.resize((count + 1) * 4);
    for (int g = 0; g < count; ++g) {
        // A dropped glyph's start equals the next one's, which reads as an empty outline and keeps
        // the numbering.
        Put32(newLoca, qsizetype(g) * 4, quint32(newGlyf.size()));
        if (glyphs.count(quint32(g))) {
            const qsizetype start = offsetOf(g), end = offsetOf(g + 1);
            if (end > start && end <= glyf.size()) {
                newGlyf += glyf.mid(start, end - start);
                while (newGlyf.size() % 4) {
                    newGlyf += '\0';
                }
            }
        }
    }
    Put32(newLoca, qsizetype(count) * 4, quint32(newGlyf.size()));
    Put16(head, 50, 1);
    // The adjustment field must be zero while head and the whole font are summed.
    Put32(head, 8, 0);

    // The directory must be sorted by tag, which the map's byte order provides.
    std::map<QByteArray, QByteArray> tables;
    tables["head"] = head;
    tables["loca"] = newLoca;
    tables["glyf"] = newGlyf;
    for (const char *tag : {"hhea", "maxp", "hmtx", "cvt ", "fpgm", "prep", "cmap", "OS/2"}) {
        const QByteArray t = face.Table(tag);
        if (!t.isEmpty()) {
            tables[QByteArray(tag, 4)] = t;
        }
    }
    QByteArray post = face.Table("post");
    if (post.size() >= 32) {
        post.truncate(32);
        Put32(post, 0, 0x00030000); // no glyph names: the numbers are all a reader needs
        tables["post"] = post;
    }

    const int n = static_cast<int>(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray font(12 + 16 * n, '\0');
    Put32(font, 0, 0x00010000);
    Put16(font, 4, quint16(n));
    Put16(font, 6, quint16(power * 16));
    Put16(font, 8, quint16(log2));
    // With 12 tables, power is 8 and log2 is 3, so these three fields are 128, 3 and 64.
    Put16(font, 10, quint16(n * 16 - power * 16));
    int entry = 0;
    qsizetype headAt = 0;
    for (const auto &[tag, data] : tables) {
        const qsizetype at = 12 + 16 * entry++;
        font.replace(at, 4, tag);
        Put32(font, at + 4, TableChecksum(data));
        Put32(font, at + 8, quint32(font.size()));
        Put32(font, at + 12, quint32(data.size()));
        if (tag == "head") {
            headAt = font.size();
        }
        font += data;
        while (font.size() % 4) {
            font += '\0';
        }
    }
    Put32(font, headAt + 8, 0xB1B0AFBAu - TableChecksum(font));
    return font;
}

} // namespace report
