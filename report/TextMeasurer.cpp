#include "TextMeasurer.h"

#include <algorithm>

#include "FontFace.h"

#include <QFontDatabase>
#include <QImage>
#include <cmath>

namespace report {

namespace {

QImage &Device()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        const int dpm = static_cast<int>(std::lround(TTextMeasurer::ReferenceDpi / 0.0254));
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return image;
}

QFontMetricsF Metrics(const QFont &font)
{
    return QFontMetricsF(font, &Device());
}

// Pixels of the reference device per font unit of the face.
double UnitScale(const QFont &font, const TFontFace &face)
{
    const double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * TTextMeasurer::ReferenceDpi / 72.0;
    return px / face.UnitsPerEm();
}

// Advance of the UTF-16 unit at i with its kerning against the character before it (previous is
// 0 at the start of a line, and is updated); a surrogate pair counts once, on its first half.
int UnitAdvance(TFontFace &face, const QString &s, qsizetype i, char32_t &previous)
{
    const QChar c = s.at(i);
    if (c.isLowSurrogate()) {
        return 0;
    }
    char32_t ch = c.unicode();
    if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        ch = QChar::surrogateToUcs4(c, s.at(i + 1));
    }
    int w = face.Advance(face.Glyph(ch));
    if (previous) {
        w += face.Kerning(previous, ch);
    }
    previous = ch;
    return w;
}

} // namespace

QPaintDevice *TTextMeasurer::ReferenceDevice()
{
    return &Device();
}

bool TTextMeasurer::IsFontAvailable(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString TTextMeasurer::MetricTwin(const QString &family)
{
    // Each pair has the same advance widths glyph for glyph, so a template written with one lays out
    // line for line the same with the other: Windows offices have the first, Linux ones the second.
    static const char *const twins[][2] = {
        {"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
    for (const auto &pair : twins) {
        if (family.compare(QLatin1String(pair[0]), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(pair[1]);
        }
        if (family.compare(QLatin1String(pair[1]), Qt::CaseInsensitive) == 0) {
            return QString::fromLatin1(pair[0]);
        }
    }
    return QString();
}

QFont TTextMeasurer::MakeFont(const QString &family, double pointSize, bool bold, bool italic, bool underline,
                              bool *substituted)
{
    QString actual = family;
    if (!IsFontAvailable(actual)) {
        const QString twin = MetricTwin(family);
        actual = !twin.isEmpty() && IsFontAvailable(twin) ? twin : QString();
    }
    const bool known = !actual.isEmpty();
    if (substituted) {
        *substituted = !known;
    }
    QFont f(known ? actual : QString::fromLatin1(FallbackFamily));
    // Pixel size, not point size: the painter's scale, not the target's dpi, must decide the size.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(pointSize * ReferenceDpi / 72.0))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

double TTextMeasurer::TextWidth(const QFont &font, const QString &text)
{
    TFontFace &face = TFontFace::Of(font);
    return double(face.WidthUnits(text)) * UnitScale(font, face) / PixelsPerMm;
}

double TTextMeasurer::LineSpacing(const QFont &font)
{
    return Metrics(font).lineSpacing() / PixelsPerMm;
}

double TTextMeasurer::Ascent(const QFont &font)
{
    return Metrics(font).ascent() / PixelsPerMm;
}

QList<TTextMeasurer::Line> TTextMeasurer::BreakLines(const QFont &font, const QString &text, double width,
                                                     double indent, bool wrap)
{
    QList<Line> lines;
    TFontFace &face = TFontFace::Of(font);
    const double scale = UnitScale(font, face) / PixelsPerMm; // mm per font unit
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    const double widthMm = std::max(0.0, width);
    const double indentMm = std::max(0.0, indent);
    for (const QString &para : paragraphs) {
        const qint64 natural = face.WidthUnits(para);
        if (!wrap || natural * scale + indentMm <= widthMm) {
            lines.append(Line{para, indent, natural * scale, true});
            continue;
        }
        // Greedy breaking: after a run of spaces (which stay on the line they end, unseen) or after
        // a word's hyphen; a word longer than the whole line is broken where it stops fitting.
        const qsizetype n = para.size();
        qsizetype start = 0;
        bool first = true;
        auto isSpace = [&](qsizetype i) { return para.at(i) == QLatin1Char(' '); };
        // Some things are read as one and stay on one line: "№ 25-60/1" (the sign and its number), a
        // figure in groups "15 000,00", and a date "21 октября 2026 г.". So no break at the spaces
        // before i when the words on both sides make one of those.
        auto keepsTogether = [&](qsizetype i) {
            qsizetype j = i - 1;
            while (j > start && isSpace(j)) {
                --j;
            }
            const QChar before = para.at(j);
            if (before == QChar(0x2116)) {
                return true;
            }
            qsizetype wordStart = j;
            while (wordStart > 0 && !isSpace(wordStart - 1)) {
                --wordStart;
            }
            qsizetype wordEnd = i;
            while (wordEnd < n && !isSpace(wordEnd)) {
                ++wordEnd;
            }
            const QStringView previousWord = QStringView(para).mid(wordStart, j + 1 - wordStart);
            const QStringView nextWord = QStringView(para).mid(i, wordEnd - i);
            const QChar after = para.at(i);
            if (before.isDigit() && (after.isDigit() || nextWord == u"г." || nextWord == u"г.,")) {
                return true;
            }
            static const char16_t *const months[] = {u"января",   u"февраля", u"марта",  u"апреля",
                                                     u"мая",      u"июня",    u"июля",   u"августа",
                                                     u"сентября", u"октября", u"ноября", u"декабря"};
            const auto isMonth = [](QStringView word) {
                return std::any_of(std::begin(months), std::end(months),
                                   [word](const char16_t *m) { return word == QStringView(m); });
            };
            const bool dayBefore =
                previousWord.size() <= 2
                && std::all_of(previousWord.begin(), previousWord.end(), [](QChar c) { return c.isDigit(); });
            return (dayBefore && isMonth(nextWord)) || (isMonth(previousWord) && after.isDigit());
        };
        while (start < n) {
            const double room = std::max(0.0, first ? widthMm - indentMm : widthMm);
            qint64 used = 0;
            qsizetype i = start;
            qsizetype breakAt = -1, breakEnd = -1; // next line's start, this line's visible end
            qint64 breakWidth = 0;
            qsizetype visibleEnd = start;
            qint64 visibleWidth = 0;
            char32_t previous = 0;
            for (; i < n; ++i) {
                if (isSpace(i)) {
                    used += UnitAdvance(face, para, i, previous);
                    continue;
                }
                if (i > start && isSpace(i - 1) && !keepsTogether(i)) {
                    breakAt = i;
                    breakEnd = visibleEnd;
                    breakWidth = visibleWidth;
                } else if (i > start && para.at(i - 1) == QLatin1Char('-')
                           && !(i - 2 >= start && para.at(i - 2).isDigit())) {
                    // A hyphen after a digit joins the parts of a number ("25-60/1"), which stays whole.
                    breakAt = i;
                    breakEnd = i;
                    breakWidth = used;
                }
                const qint64 next = used + UnitAdvance(face, para, i, previous);
                if (next * scale > room && i > start) {
                    if (breakAt < 0) {
                        if (para.at(i).isLowSurrogate()) {
                            --i;
                        }
                        breakAt = i;
                        breakEnd = i;
                        breakWidth = used;
                    }
                    break;
                }
                used = next;
                visibleEnd = i + 1;
                visibleWidth = used;
            }
            if (i >= n) {
                breakAt = n;
                breakEnd = visibleEnd;
                breakWidth = visibleWidth;
            }
            if (breakAt <= start) { // one wide character: it goes alone
                breakAt = breakEnd = start + (para.at(start).isHighSurrogate() && start + 1 < n ? 2 : 1);
                breakWidth = face.WidthUnits(para.mid(start, breakAt - start));
            }
            Line l;
            l.text = para.mid(start, breakEnd - start);
            l.x = first ? indent : 0;
            l.width = breakWidth * scale;
            lines.append(l);
            first = false;
            start = breakAt;
        }
        if (!lines.isEmpty()) {
            lines.last().lastOfParagraph = true;
        }
    }
    return lines;
}

} // namespace report
