#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <vector>

namespace report {

// One installed face (family, weight, slant) read from its own tables: the glyph of each
// character and each glyph's advance in font units. Text is measured and written to PDF from
// the same numbers, so a line measured to fit a column fits it on paper to the unit, and
// measuring needs no text shaping at all.
class TFontFace {
public:
    // The face a layout font draws with; faces are kept for the life of the program.
    static TFontFace &Of(const QFont &font);

    quint32 Glyph(char32_t ch);
    // Advance of a glyph in font units.
    int Advance(quint32 glyph) const;
    int UnitsPerEm() const { return m_unitsPerEm; }
    // The face's kerning between two characters in font units (usually 0 or negative).
    int Kerning(char32_t left, char32_t right);
    // Width of text in font units, kerned as Qt's shaper kerns it.
    qint64 WidthUnits(const QString &text);

    // A sfnt table of the face; empty when the face has none.
    QByteArray Table(const char tag[4]) const;
    // The PostScript-style name PDF readers show: family and style without spaces.
    QString PostScriptName() const;

private:
    explicit TFontFace(const QFont &font);

    QRawFont m_raw;
    int m_unitsPerEm = 1000;
    std::vector<quint16> m_advances; // per glyph, from hmtx
    std::vector<qint32> m_bmpGlyphs; // per BMP code point, -1 until looked up
    QFont m_kerningFont;             // one font unit per pixel
    QHash<quint64, int> m_kerning;   // per pair of characters met so far
    // Most recent pairs by a hash of the pair: a page of text asks for the same few hundred pairs
    // tens of thousands of times.
    struct TRecentPair {
        quint64 key = ~quint64(0);
        int kerning = 0;
    };
    std::vector<TRecentPair> m_recent;
};

} // namespace report
