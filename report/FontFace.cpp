/*
 * Measures text in font units from the font's own tables, so the widths hold for any print size.
 * Of() hands out one shared face per family, weight and style; its constructor reads the advances
 * once, and WidthUnits() adds advances and pair kerning, remembering glyphs and pairs as it meets
 * them. The face map and these caches have no lock, so threads must not use them at the same time.
 */
#include "FontFace.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>
#include <memory>

namespace report {

namespace {

// Reading past the end gives 0, so a missing table looks like zeros and needs no separate check.
quint16 Be16(const QByteArray &d, qsizetype at)
{
    if (at + 2 > d.size()) {
        return 0;
    }
    return static_cast<quint16>((static_cast<uchar>(d[at]) << 8) | static_cast<uchar>(d[at + 1]));
}

// Size is left out on purpose: the same font at 9 and 12 points shares one face.
QString FaceKey(const QFont &font)
{
    return font.family() + QLatin1Char('|') + QString::number(font.weight()) + QLatin1Char('|')
           + QString::number(static_cast<int>(font.style()));
}

// Must stay a power of two, because Kerning() masks with this minus one.
constexpr size_t RecentPairs = 4096;

} // namespace

TFontFace &TFontFace::Of(const QFont &font)
{
    static QHash<QString, std::shared_ptr<TFontFace>> faces;
    const QString key = FaceKey(font);
    auto it = faces.find(key);
    if (it == faces.end()) {
        it = faces.insert(key, std::shared_ptr<TFontFace>(new TFontFace(font)));
    }
    // The map holds pointers, so this reference stays good when the map grows.
    return *it.value();
}

TFontFace::TFontFace(const QFont &font)
{
    QFont f(font);
    f.setUnderline(false);
    f.setPixelSize(64); // the raw font's size plays no part: advances come from the tables
    m_raw = QRawFont::fromFont(f);
    const QByteArray head = Table("head");
    const QByteArray hhea = Table("hhea");
    const QByteArray hmtx = Table("hmtx");
    if (Be16(head, 18) > 0) {
        m_unitsPerEm = Be16(head, 18);
    }
    const int metrics = Be16(hhea, 34);
    const int glyphs = std::max<int>(metrics, static_cast<int>(m_raw.isValid() ? Be16(Table("maxp"), 4) : 0));
    m_advances.resize(static_cast<size_t>(std::max(glyphs, 1)), 0);
    quint16 last = 0;
    for (int g = 0; g < glyphs; ++g) {
        // The table has full four-byte records only for the first glyphs; the rest repeat the last
        // advance.
        if (g < metrics) {
            last = Be16(hmtx, qsizetype(g) * 4);
        }
        m_advances[static_cast<size_t>(g)] = last;
    }
    // -1 means not looked up yet; 0 is a real answer, the missing glyph.
    m_bmpGlyphs.assign(0x10000, -1);
    m_kerningFont = font;
    m_kerningFont.setUnderline(false);
    m_kerningFont.setPixelSize(m_unitsPerEm);
    m_kerningFont.setKerning(true);
    m_recent.resize(RecentPairs);
}

int TFontFace::Kerning(char32_t left, char32_t right)
{
    const quint64 key = (quint64(left) << 32) | right;
    // Pairs can share a slot and overwrite each other, so the full key is compared before the slot
    // is used.
    TRecentPair &recent = m_recent[size_t((left * 31u + right) & (RecentPairs - 1))];
    if (recent.key == key) {
        return recent.kerning;
    }
    auto it = m_kerning.constFind(key);
    if (it != m_kerning.constEnd()) {
        recent = {key, it.value()};
        return it.value();
    }
    // Pair kerning is whatever the shaper does to the pair beyond the two advances; at one pixel
    // per font unit the difference is in font units. Each pair is shaped once per program run.
    int k = 0;
    if (left >= 32 && right >= 32) {
        const QString pair = QString::fromUcs4(&left, 1) + QString::fromUcs4(&right, 1);
        const double shaped = QFontMetricsF(m_kerningFont).horizontalAdvance(pair);
        // With advances 1300 and 1250 and a shaped width of 2400, the kerning is -150.
        k = static_cast<int>(std::lround(shaped)) - Advance(Glyph(left)) - Advance(Glyph(right));
    }
    m_kerning.insert(key, k);
    recent = {key, k};
    return k;
}

QByteArray TFontFace::Table(const char tag[4]) const
{
    return m_raw.isValid() ? m_raw.fontTable(tag) : QByteArray();
}

quint32 TFontFace::Glyph(char32_t ch)
{
    if (ch < 0x10000 && m_bmpGlyphs[ch] >= 0) {
        return static_cast<quint32>(m_bmpGlyphs[ch]);
    }
    quint32 g = 0;
    if (m_raw.isValid()) {
        const QString s = QString::fromUcs4(&ch, 1);
        int n = 1;
        m_raw.glyphIndexesForChars(s.constData(), s.size(), &g, &n);
        if (n != 1) {
            g = 0;
        }
    }
    // Characters above this range are not remembered and are looked up each time.
    if (ch < 0x10000) {
        m_bmpGlyphs[ch] = static_cast<qint32>(g);
    }
    return g;
}

int TFontFace::Advance(quint32 glyph) const
{
    return glyph < m_advances.size() ? m_advances[glyph] : 0;
}

qint64 TFontFace::WidthUnits(const QString &text)
{
    qint64 sum = 0;
    char32_t previous = 0;
    const QChar *p = text.constData();
    const QChar *end = p + text.size();
    while (p < end) {
        char32_t ch = p->unicode();
        if (p->isHighSurrogate() && p + 1 < end && p[1].isLowSurrogate()) {
            ch = QChar::surrogateToUcs4(*p, p[1]);
            ++p;
        }
        ++p;
        sum += Advance(Glyph(ch));
        // Zero marks the start of the text, where no pair exists yet.
        if (previous) {
            sum += Kerning(previous, ch);
        }
        previous = ch;
    }
    return sum;
}

QString TFontFace::PostScriptName() const
{
    QString name = m_raw.familyName() + QLatin1Char('-') + m_raw.styleName();
    name.remove(QLatin1Char(' '));
    QString safe;
    for (QChar c : name) {
        // Keeps printable ASCII without the PostScript delimiters: "My Sans" with style "Bold"
        // gives "MySans-Bold".
        if (c.unicode() > 32 && c.unicode() < 127 && !QStringLiteral("()<>[]{}/%#").contains(c)) {
            safe += c;
        }
    }
    return safe.isEmpty() ? QStringLiteral("Font") : safe;
}

} // namespace report
