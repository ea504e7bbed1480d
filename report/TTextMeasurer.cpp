#include "TTextMeasurer.h"

#include <QFontDatabase>
#include <QImage>
#include <QTextLayout>
#include <cmath>

namespace report {

namespace {

QImage &device()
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

QFontMetricsF metrics(const QFont &font) { return QFontMetricsF(font, &device()); }

// Advances are measured on a small copy of the font and scaled up. Unhinted advances are the
// font's design widths, so they scale exactly; and at the reference size (a thousand pixels for
// 10 pt) the font engine keeps no glyph cache, which made every measurement load every glyph again.
constexpr int MeasuringPixelSize = 64;

struct TAdvanceMetrics {
    QFont font;       // the font measured
    QFontMetricsF fm;
    double scale;     // reference pixels per measuring pixel
};

TAdvanceMetrics advanceMetrics(const QFont &font)
{
    if (font.pixelSize() <= MeasuringPixelSize)
        return {font, metrics(font), 1.0};
    QFont small(font);
    small.setPixelSize(MeasuringPixelSize);
    return {small, metrics(small), double(font.pixelSize()) / MeasuringPixelSize};
}

} // namespace

QPaintDevice *TTextMeasurer::referenceDevice()
{
    return &device();
}

bool TTextMeasurer::isFontAvailable(const QString &family)
{
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString TTextMeasurer::metricTwin(const QString &family)
{
    // Each pair has the same advance widths glyph for glyph, so a template written with one lays out
    // line for line the same with the other: Windows offices have the first, Linux ones the second.
    static const char *const twins[][2] = {{"Arial", "Liberation Sans"},
                                           {"Times New Roman", "Liberation Serif"},
                                           {"Courier New", "Liberation Mono"}};
    for (const auto &pair : twins) {
        if (family.compare(QLatin1String(pair[0]), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(pair[1]);
        if (family.compare(QLatin1String(pair[1]), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(pair[0]);
    }
    return QString();
}

QFont TTextMeasurer::makeFont(const QString &family, double pointSize, bool bold, bool italic, bool underline, bool *substituted)
{
    QString actual = family;
    if (!isFontAvailable(actual)) {
        const QString twin = metricTwin(family);
        actual = !twin.isEmpty() && isFontAvailable(twin) ? twin : QString();
    }
    const bool known = !actual.isEmpty();
    if (substituted)
        *substituted = !known;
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

double TTextMeasurer::textWidth(const QFont &font, const QString &text)
{
    const TAdvanceMetrics am = advanceMetrics(font);
    return am.fm.horizontalAdvance(text) * am.scale / PixelsPerMm;
}

double TTextMeasurer::lineSpacing(const QFont &font)
{
    return metrics(font).lineSpacing() / PixelsPerMm;
}

double TTextMeasurer::ascent(const QFont &font)
{
    return metrics(font).ascent() / PixelsPerMm;
}

QList<TTextMeasurer::Line> TTextMeasurer::breakLines(const QFont &font, const QString &text, double width, double indent, bool wrap)
{
    QList<Line> lines;
    const TAdvanceMetrics am = advanceMetrics(font);
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList paragraphs = normalized.split(QLatin1Char('\n'));
    const double widthPx = std::max(0.0, width) * PixelsPerMm;
    const double indentPx = std::max(0.0, indent) * PixelsPerMm;
    for (const QString &para : paragraphs) {
        // Most fields are one short line: skip the full text layout for them.
        const double natural = am.fm.horizontalAdvance(para) * am.scale;
        if (!wrap || natural + indentPx <= widthPx) {
            lines.append(Line{para, indent, natural / PixelsPerMm, true});
            continue;
        }
        // Broken on the measuring font, against the width scaled down alike.
        QTextLayout layout(para, am.font, referenceDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        bool first = true;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(1.0, (first ? widthPx - indentPx : widthPx) / am.scale));
            Line l;
            l.text = para.mid(line.textStart(), line.textLength());
            while (l.text.endsWith(QLatin1Char(' ')))
                l.text.chop(1);
            l.x = first ? indent : 0;
            l.width = am.fm.horizontalAdvance(l.text) * am.scale / PixelsPerMm;
            lines.append(l);
            first = false;
        }
        layout.endLayout();
        if (!lines.isEmpty())
            lines.last().lastOfParagraph = true;
    }
    return lines;
}

} // namespace report
