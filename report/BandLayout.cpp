/*
 * Turns a band template and the current field values into drawing items. The constructor does once
 * what does not depend on values: it reads the objects' properties, loads pictures, registers
 * fonts and pictures in the prepared report and sorts the objects by their tops. Layout then works
 * per set of values: it places the objects, finds the band's height, stretches cells to it and
 * emits the items. Its results go into a separate list of Placed, so the prepared objects stay
 * unchanged between calls. Items name fonts and pictures by index, so they belong with the
 * prepared report the constructor was given.
 */
#include "BandLayout.h"

#include "TextMeasurer.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double Eps = 0.001; // mm: well below anything a printer can show

// An empty text gives an invalid colour, which AddText takes as "no fill".
QColor ColorOf(const QString &s)
{
    return s.isEmpty() ? QColor() : QColor(s);
}

// Reads an image lying next to the template. Returns why it was refused, or an empty text (the
// image then stays null when there is no such file or it is not a picture).
QString ReadImage(const QString &folder, const QString &file, QImage &image)
{
    const QFileInfo info(folder + QLatin1Char('/') + file);
    // exists() follows links, so a link to nothing counts as missing here, and the constructor
    // reports the picture as not found.
    if (!info.exists()) {
        return QString();
    }
    // A link leading out of the template's folder would show any picture on the disk.
    if (info.isSymLink() && QFileInfo(info.canonicalFilePath()).absolutePath() != QDir(folder).canonicalPath()) {
        return QStringLiteral("Рисунок «%1» — ссылка на файл вне папки шаблона, он не загружен.").arg(file);
    }
    // A named pipe would block the reader until someone writes into it.
    if (!info.isFile()) {
        return QStringLiteral("Рисунок «%1» — не обычный файл (папка, канал или устройство), он не загружен.")
            .arg(file);
    }
    QImageReader reader(info.filePath());
    // The size is asked for before decoding, so an oversized picture is turned down without its
    // points being held in memory. A format that cannot tell its size gives an invalid one and
    // passes on to read().
    const QSize size = reader.size();
    // Counted in 64 bits, since width × height × 4 can overflow an int. With a limit of 256 MB a
    // picture of 8192 × 8192 points comes to exactly the limit and is still read. A limit of 0
    // means none.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    // Decoded at four bytes a point, as the reader itself counts against its allocation limit.
    if (limit > 0 && size.isValid() && qint64(size.width()) * size.height() * 4 > limit) {
        return QStringLiteral("Рисунок «%1» слишком велик (%2 × %3 точек), он не загружен. Уменьшите его.")
            .arg(file, QString::number(size.width()), QString::number(size.height()));
    }
    // A file that cannot be decoded leaves the image null with no reason returned; the constructor
    // then gives its "not found" warning.
    image = reader.read();
    return QString();
}

// Returns the position of an equal font in the prepared report, adding it only when there is none.
// Positions already handed out stay valid because fonts are only appended here.
int FontIndex(TPreparedReport &out, const QFont &font)
{
    for (int i = 0; i < out.fonts.size(); ++i) {
        if (out.fonts.at(i) == font) {
            return i;
        }
    }
    out.fonts.append(font);
    return static_cast<int>(out.fonts.size()) - 1;
}

// Lets a property that holds one expression be written with or without brackets: "[Paid]" becomes
// "Paid". Text with more than one opening bracket, such as "[a] + [b]", is kept whole, since
// cutting its ends would leave "a] + [b".
QString StripBrackets(const QString &s)
{
    const QString t = s.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')) && t.count(QLatin1Char('[')) == 1) {
        return t.mid(1, t.size() - 2).trimmed();
    }
    return t;
}

} // namespace

// What one Layout call works out for one object. origTop and origHeight are the template's box
// with the top as the smaller end; top and height are the box after pushing, growing and
// stretching. Both are kept because growth is measured as the difference between them.
struct TBandLayout::Placed {
    bool visible = true;
    double top = 0, height = 0, origTop = 0, origHeight = 0, shift = 0;
    QList<TTextMeasurer::Line> lines;
};

// Splits a text into literal pieces and field expressions: "Sum: [Total] rub" gives the literal
// "Sum: ", the field "Total" and the literal " rub". Doubled brackets stand for single ones, so
// "[[x]]" is the literal "[x]".
QList<TBandLayout::Segment> TBandLayout::ParseText(const QString &s)
{
    QList<Segment> out;
    QString buf;
    const int n = static_cast<int>(s.size());
    // Literal characters gather in buf and go out as one segment just before a field or at the
    // end; an empty segment is never added.
    auto flush = [&] {
        if (!buf.isEmpty()) {
            out.append(Segment{false, buf});
        }
        buf.clear();
    };
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('[')) {
            // This test comes before the search for a field, so an expression that itself starts
            // with a bracket needs a space in front: "[ [a]+1]" is the field "[a]+1", while
            // "[[a]+1]" is plain text.
            if (i + 1 < n && s.at(i + 1) == QLatin1Char('[')) {
                buf += c;
                i += 2;
                continue;
            }
            // Finds the matching closing bracket. Depth lets an expression contain brackets, so
            // "[a[1]]" yields "a[1]", and brackets inside single or double quotes are not counted.
            // A null quote means the scan is outside a quoted string.
            int j = i + 1, depth = 1;
            QChar quote;
            for (; j < n; ++j) {
                const QChar ch = s.at(j);
                if (!quote.isNull()) {
                    if (ch == quote) {
                        quote = QChar();
                    }
                } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                    quote = ch;
                } else if (ch == QLatin1Char('[')) {
                    ++depth;
                } else if (ch == QLatin1Char(']') && --depth == 0) {
                    break;
                }
            }
            const QString source = j < n ? s.mid(i + 1, j - i - 1).trimmed() : QString();
            // An unclosed bracket makes the whole rest of the text literal, and an empty pair such
            // as "[ ]" is printed as it stands. No field segment therefore has an empty source.
            if (j >= n || source.isEmpty()) {
                buf += s.mid(i, j < n ? j - i + 1 : n - i);
                i = j < n ? j + 1 : n;
                continue;
            }
            flush();
            out.append(Segment{true, source});
            i = j + 1;
        } else if (c == QLatin1Char(']')) {
            buf += c;
            // A doubled closing bracket prints one; a lone one prints itself.
            i += (i + 1 < n && s.at(i + 1) == QLatin1Char(']')) ? 2 : 1;
        } else {
            buf += c;
            ++i;
        }
    }
    flush();
    return out;
}

TBandLayout::TBandLayout(const TBand &band, double left, TPreparedReport &out, const QString &folder) : m_band(&band)
{
    // left goes into each object's x here, so Layout gives final horizontal positions, while
    // vertical ones stay relative to the band's top.
    const TReportItem &b = band.Item();
    m_height = b.Real(QStringLiteral("height"));
    m_canGrow = b.Flag(QStringLiteral("canGrow"));
    m_canShrink = b.Flag(QStringLiteral("canShrink"));
    for (const TReportItem &item : band.Objects()) {
        Object o;
        o.kind = item.ItemKind();
        o.visible = StripBrackets(item.Text(QStringLiteral("visible")));
        if (o.kind == TReportItem::Kind::Line) {
            // A line is kept as a start point and a signed extent, so w and h are negative when it
            // runs leftwards or upwards. PlaceObjects and the sort below allow for that by taking
            // the smaller end as the top.
            o.x = left + item.Real(QStringLiteral("x1"));
            o.y = item.Real(QStringLiteral("y1"));
            o.w = item.Real(QStringLiteral("x2")) - item.Real(QStringLiteral("x1"));
            o.h = item.Real(QStringLiteral("y2")) - item.Real(QStringLiteral("y1"));
            o.lineWidth = item.Real(QStringLiteral("lineWidth"));
            o.lineStyle = item.Text(QStringLiteral("style"));
            o.color = ColorOf(item.Text(QStringLiteral("color")));
            m_objects.push_back(o);
            continue;
        }
        o.x = left + item.Real(QStringLiteral("x"));
        o.y = item.Real(QStringLiteral("y"));
        o.w = item.Real(QStringLiteral("width"));
        o.h = item.Real(QStringLiteral("height"));
        o.stretch = item.Flag(QStringLiteral("stretch"));
        if (o.kind == TReportItem::Kind::Rect) {
            o.lineWidth = item.Real(QStringLiteral("lineWidth"));
            o.color = ColorOf(item.Text(QStringLiteral("color")));
            o.fill = ColorOf(item.Text(QStringLiteral("fill")));
            o.barValue = StripBrackets(item.Text(QStringLiteral("value")));
            o.barRight = item.Text(QStringLiteral("grow")) == QLatin1String("right");
        } else if (o.kind == TReportItem::Kind::Image) {
            o.keepAspect = item.Flag(QStringLiteral("keepAspect"));
            const QString file = item.Text(QStringLiteral("file"));
            // Only a file lying next to the template: no paths, no network, nothing else on disk.
            const bool plainName = !file.isEmpty() && QFileInfo(file).fileName() == file && file != QLatin1String("..")
                                   && !file.contains(QLatin1Char('\\')) && !file.contains(QLatin1Char(':'));
            QString refused;
            // With no folder a plain name is not looked for at all; the image stays null and the
            // "not found" warning below covers it.
            if (plainName && !folder.isEmpty()) {
                refused = ReadImage(folder, file, o.image);
            } else if (!file.isEmpty() && !plainName) {
                refused =
                    QStringLiteral("Рисунок «%1» указан путём вне папки шаблона, он не загружен. Положите рисунок "
                                   "рядом с шаблоном и укажите только имя файла.")
                        .arg(file);
            }
            if (!refused.isEmpty()) {
                out.warnings.append(refused);
            } else if (o.image.isNull() && !file.isEmpty()) {
                out.warnings.append(QStringLiteral("Рисунок «%1» не найден рядом с шаблоном.").arg(file));
            }
            if (!o.image.isNull()) {
                // The designer lays bands out again on every edit into the same sheet.
                o.imageIndex = static_cast<int>(out.images.indexOf(o.image));
                // QImage compares by content, so objects showing the same picture share one entry
                // even when their file names differ.
                if (o.imageIndex < 0) {
                    o.imageIndex = static_cast<int>(out.images.size());
                    out.images.append(o.image);
                }
            }
        } else {
            bool substituted = false;
            const QString family = item.Text(QStringLiteral("font"));
            o.qfont = TTextMeasurer::MakeFont(family, item.Real(QStringLiteral("size")),
                                              item.Flag(QStringLiteral("bold")), item.Flag(QStringLiteral("italic")),
                                              item.Flag(QStringLiteral("underline")), &substituted);
            if (substituted) {
                const QString w = QStringLiteral("Шрифт «%1» не установлен, используется «%2».")
                                      .arg(family, QString::fromLatin1(TTextMeasurer::FallbackFamily));
                // Many objects tend to use the same font, so each distinct warning is listed once.
                if (!out.warnings.contains(w)) {
                    out.warnings.append(w);
                }
            }
            // Font metrics and the split text are prepared here because they are the same for
            // every set of values; LayoutText only has to fill in the fields and break lines.
            o.font = FontIndex(out, o.qfont);
            o.ascent = TTextMeasurer::Ascent(o.qfont);
            o.lineSpacing = TTextMeasurer::LineSpacing(o.qfont);
            o.segments = ParseText(item.Text(QStringLiteral("text")));
            o.color = ColorOf(item.Text(QStringLiteral("color")));
            o.fill = ColorOf(item.Text(QStringLiteral("fill")));
            o.frameColor = ColorOf(item.Text(QStringLiteral("frameColor")));
            o.align = item.Text(QStringLiteral("align"));
            o.valign = item.Text(QStringLiteral("valign"));
            o.wrap = item.Flag(QStringLiteral("wrap"));
            o.indent = item.Real(QStringLiteral("indent"));
            o.padding = item.Real(QStringLiteral("padding"));
            o.frameWidth = item.Real(QStringLiteral("frameWidth"));
            const QString sides = item.Text(QStringLiteral("frame"));
            if (sides == QLatin1String("all")) {
                o.frameSides = 15;
            } else {
                // One bit per side: left 1, top 2, right 4, bottom 8, so "left,right" gives 5.
                // AddFrame lists its sides in the same order. Naming all four gives 15, the same
                // as "all".
                o.frameSides |= sides.contains(QLatin1String("left")) ? 1u : 0u;
                o.frameSides |= sides.contains(QLatin1String("top")) ? 2u : 0u;
                o.frameSides |= sides.contains(QLatin1String("right")) ? 4u : 0u;
                o.frameSides |= sides.contains(QLatin1String("bottom")) ? 8u : 0u;
            }
            o.canGrow = item.Flag(QStringLiteral("canGrow"));
            o.canShrink = item.Flag(QStringLiteral("canShrink"));
            o.format = TDisplayFormat::Parse(item.Text(QStringLiteral("format")));
            o.hideZeros = item.Flag(QStringLiteral("hideZeros"));
            o.nullText = item.Text(QStringLiteral("nullText"));
        }
        m_objects.push_back(o);
    }
    // Growth is pushed downwards, so objects are handled from the top.
    std::stable_sort(m_objects.begin(), m_objects.end(), [](const Object &a, const Object &b) {
        // The smaller end is the top, also for a line drawn upwards. PlaceObjects relies on this
        // order, as it looks only at earlier objects for those that push. Objects with equal tops
        // keep the template's order, and Layout draws in the sorted order.
        return std::min(a.y, a.y + a.h) < std::min(b.y, b.y + b.h);
    });
}

// Lists the expressions exactly as Layout will pass them to the evaluator, from the top object
// down. An expression used twice appears twice.
QStringList TBandLayout::FieldSources() const
{
    QStringList out;
    for (const Object &o : m_objects) {
        for (const Segment &s : o.segments) {
            if (s.field) {
                out << s.text;
            }
        }
        if (!o.visible.isEmpty()) {
            out << o.visible;
        }
        if (!o.barValue.isEmpty()) {
            out << o.barValue;
        }
    }
    return out;
}

// Puts the text together from literals and formatted values, breaks it into lines and sets the
// object's height. A field the evaluator cannot give leaves a visible marker instead of failing
// the layout.
void TBandLayout::LayoutText(const Object &o, IFieldEvaluator &fields, Placed &p) const
{
    QString text;
    for (const Segment &s : o.segments) {
        if (!s.field) {
            text += s.text;
            continue;
        }
        TValue v;
        text += fields.Evaluate(s.text, v) ? o.format.Format(v, o.hideZeros, o.nullText) : UnresolvedMarker(s.text);
    }
    const double innerW = o.w - 2 * o.padding;
    // An empty text gets no lines, so a box that can shrink closes up to its two paddings.
    p.lines = text.isEmpty() ? QList<TTextMeasurer::Line>()
                             : TTextMeasurer::BreakLines(o.qfont, text, innerW, o.indent, o.wrap);
    // Three lines of 4 mm with a padding of 0.5 mm need 13 mm: a 10 mm box grows to 13 if it can
    // grow, and a 20 mm box shrinks to 13 if it can shrink. Otherwise the template's height
    // stands.
    const double needed = p.lines.size() * o.lineSpacing + 2 * o.padding;
    p.height = o.h;
    if (o.canGrow && needed > p.height) {
        p.height = needed;
    }
    if (o.canShrink && needed < p.height) {
        p.height = needed;
    }
}

// Fills one Placed for each object, at the same index as in m_objects; the other steps pair the
// two lists by that index.
std::vector<TBandLayout::Placed> TBandLayout::PlaceObjects(IFieldEvaluator &fields) const
{
    std::vector<Placed> placed(m_objects.size());
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const Object &o = m_objects[i];
        Placed &p = placed[i];
        p.origTop = std::min(o.y, o.y + o.h);
        p.origHeight = std::abs(o.h);
        p.height = p.origHeight;
        if (!o.visible.isEmpty()) {
            TValue v;
            // A condition that cannot be evaluated leaves the object visible.
            if (fields.Evaluate(o.visible, v)) {
                p.visible = v.AsBool();
            }
        }
        // The fields of a hidden object's text are not evaluated, and the object pushes nothing
        // down.
        if (!p.visible) {
            continue;
        }
        if (o.kind == TReportItem::Kind::Text) {
            LayoutText(o, fields, p);
        }
        // An object is pushed down by every grown object that ends above its top.
        for (size_t j = 0; j < i; ++j) {
            const Placed &q = placed[j];
            // Eps lets boxes that touch count as one above the other despite rounding: 0.1 + 0.2
            // comes out slightly above 0.3. Objects side by side do not push each other.
            if (q.visible && q.origTop + q.origHeight <= p.origTop + Eps) {
                // The largest push is taken, not the sum, because q.shift already carries the
                // pushes from above. If A at 0–5 grows by 3 and B at 5–10 grows by 4, C at 10 gets
                // 3 from A and 3 + 4 = 7 from B, so it moves by 7. A shrunk object counts as 0 and
                // pulls nothing up.
                p.shift = std::max(p.shift, q.shift + std::max(0.0, q.height - q.origHeight));
            }
        }
        p.top = p.origTop + p.shift;
    }
    return placed;
}

// Needs the placed boxes before StretchCells changes them. Growth is added to the template's
// height, so the space under the lowest object is kept.
double TBandLayout::BandHeight(const std::vector<Placed> &placed) const
{
    double height = m_height;
    double extra = 0, contentBottom = 0;
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const Placed &p = placed[i];
        if (!p.visible) {
            continue;
        }
        // How far this object's bottom moved below its place in the template. In a 20 mm band
        // whose object ending at 15 now ends at 22, extra is 7 and a band that can grow becomes 27
        // mm high.
        extra = std::max(extra, p.top + p.height - (p.origTop + p.origHeight));
        contentBottom = std::max(contentBottom, p.top + p.height);
    }
    if (m_canGrow && extra > 0) {
        height += extra;
    }
    // A band that can shrink ends at its lowest visible object; with none visible its height is 0.
    if (m_canShrink) {
        height = std::min(height, contentBottom);
    }
    return height;
}

void TBandLayout::StretchCells(std::vector<Placed> &placed, double bandHeight) const
{
    // Table cells of one row keep a common bottom when a neighbour grew.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        Placed &p = placed[i];
        if (p.visible && m_objects[i].stretch) {
            // The cell keeps its template distance to the band's bottom: a cell at 0–8 in a 10 mm
            // band that became 14 mm gets 14 - 2 = 12 mm. The maximum keeps a cell that grew
            // further on its own from being cut back.
            p.height = std::max(p.height, bandHeight - (m_height - (p.origTop + p.origHeight)) - p.top);
        }
    }
}

void TBandLayout::AddLine(const Object &o, const Placed &p, std::vector<TDrawItem> &items)
{
    TDrawItem it;
    it.type = TDrawItem::Type::Line;
    // Uses the signed extent and the shift rather than p.top and p.height, which have lost the
    // direction. A line from 10 up to 4 pushed by 3 runs from 13 to 7.
    SetLine(it, QLineF(o.x, o.y + p.shift, o.x + o.w, o.y + o.h + p.shift));
    it.color = o.color;
    it.penWidth = static_cast<float>(o.lineWidth);
    it.penStyle = o.lineStyle == QLatin1String("dash")  ? Qt::DashLine
                  : o.lineStyle == QLatin1String("dot") ? Qt::DotLine
                                                        : Qt::SolidLine;
    items.push_back(it);
}

void TBandLayout::AddRect(const Object &o, const Placed &p, IFieldEvaluator &fields, std::vector<TDrawItem> &items)
{
    TDrawItem it;
    it.type = TDrawItem::Type::Rect;
    it.bounds = QRectF(o.x, p.top, o.w, p.height);
    if (!o.barValue.isEmpty()) {
        // A bar of a chart: the box is the scale, the value (0 to 1) the part of it drawn,
        // from the bottom up or from the left; a value nobody can give draws nothing.
        TValue v;
        // The bar's value is asked for only now, after placement, so it changes what is drawn but
        // neither the band's height nor the objects below. Values outside 0 to 1 are cut to that
        // range.
        const double share = fields.Evaluate(o.barValue, v) && !v.IsNull() ? std::clamp(v.AsDouble(), 0.0, 1.0) : 0.0;
        if (share <= 0) {
            return;
        }
        if (o.barRight) {
            it.bounds.setWidth(o.w * share);
        } else {
            // The bottom edge stays put: for a box 40 high at 10, a share of 0.25 gives a top of
            // 40 and a height of 10, ending at 50 like the box.
            it.bounds = QRectF(o.x, p.top + p.height * (1 - share), o.w, p.height * share);
        }
    }
    it.color = o.color;
    it.fill = o.fill;
    it.penWidth = static_cast<float>(o.lineWidth);
    items.push_back(it);
}

void TBandLayout::AddImage(const Object &o, const Placed &p, std::vector<TDrawItem> &items)
{
    if (o.image.isNull()) {
        return;
    }
    QRectF target(o.x, p.top, o.w, p.height);
    if (o.keepAspect) {
        // The largest size that fits the box in the picture's own proportions, centred in what is
        // left over.
        const QSizeF s = QSizeF(o.image.size()).scaled(target.size(), Qt::KeepAspectRatio);
        target = QRectF(target.x() + (target.width() - s.width()) / 2, target.y() + (target.height() - s.height()) / 2,
                        s.width(), s.height());
    }
    TDrawItem it;
    it.type = TDrawItem::Type::Image;
    it.bounds = target;
    it.image = o.imageIndex;
    items.push_back(it);
}

void TBandLayout::AddText(const Object &o, const Placed &p, std::vector<TDrawItem> &items)
{
    // Added before the text so that it lies underneath; Layout adds the frame after both.
    if (o.fill.isValid()) {
        TDrawItem f;
        f.type = TDrawItem::Type::Rect;
        f.bounds = QRectF(o.x, p.top, o.w, p.height);
        f.fill = o.fill;
        items.push_back(f);
    }
    const double innerTop = p.top + o.padding, innerH = p.height - 2 * o.padding;
    const double innerX = o.x + o.padding, innerW = o.w - 2 * o.padding;
    const double contentH = p.lines.size() * o.lineSpacing;
    double offset = 0;
    // The offset is never negative, so text taller than its box starts at the top and loses its
    // last lines, not its first. Any other valign value means top.
    if (o.valign == QLatin1String("center")) {
        offset = std::max(0.0, (innerH - contentH) / 2);
    } else if (o.valign == QLatin1String("bottom")) {
        offset = std::max(0.0, innerH - contentH);
    }
    for (int li = 0; li < p.lines.size(); ++li) {
        const TTextMeasurer::Line &line = p.lines.at(li);
        const double lineTop = innerTop + offset + li * o.lineSpacing;
        // Lines that do not fit a fixed-height box are cut off; the first always shows.
        if (li > 0 && lineTop + o.lineSpacing > innerTop + innerH + 0.05) {
            break;
        }
        // An empty line draws nothing but still takes its height, since lineTop is counted from
        // the line's number.
        if (line.text.isEmpty()) {
            continue;
        }
        auto addRun = [&](const QString &s, double x, double w) {
            TDrawItem it;
            it.type = TDrawItem::Type::Text;
            it.text = s;
            it.font = o.font;
            it.color = o.color;
            it.baseline = QPointF(x, lineTop + o.ascent);
            it.bounds = QRectF(x, lineTop, w, o.lineSpacing);
            items.push_back(it);
        };
        // Each word becomes its own item with equal gaps between them. The last line of a
        // paragraph and a line of a single word go on to the plain placement below and stay at the
        // left.
        if (o.align == QLatin1String("justify") && !line.lastOfParagraph) {
            const QStringList words = line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            if (words.size() > 1) {
                std::vector<double> widths;
                double sum = 0;
                for (const QString &w : words) {
                    widths.push_back(TTextMeasurer::TextWidth(o.qfont, w));
                    sum += widths.back();
                }
                // With an inner width of 60, an indent of 5 and words of 20, 10 and 15, the gap is
                // (60 - 5 - 45) / 2 = 5, and the last word ends at the right edge. Having more
                // than one word keeps the divisor above zero.
                const double gap = (innerW - line.x - sum) / (words.size() - 1);
                double x = innerX + line.x;
                for (int wi = 0; wi < words.size(); ++wi) {
                    addRun(words.at(wi), x, widths[wi]);
                    x += widths[wi] + gap;
                }
                continue;
            }
        }
        double x = innerX + line.x;
        if (o.align == QLatin1String("right")) {
            x = innerX + innerW - line.width;
        } else if (o.align == QLatin1String("center")) {
            // Centres within the width left after the indent: with 50 inside, an indent of 10 and
            // a line of 20, it starts at 10 + 10 = 20. Right alignment above needs no indent, as
            // it counts from the right edge.
            x = innerX + line.x + (innerW - line.x - line.width) / 2;
        }
        addRun(line.text, x, line.width);
    }
}

void TBandLayout::AddFrame(const Object &o, const Placed &p, std::vector<TDrawItem> &items)
{
    if (o.frameSides == 15 && o.frameWidth > 0) {
        // A boxed cell is one outlined rectangle, not four lines: a long table has
        // hundreds of thousands of cells.
        TDrawItem it;
        it.type = TDrawItem::Type::Rect;
        it.bounds = QRectF(o.x, p.top, o.w, p.height);
        it.color = o.frameColor.isValid() ? o.frameColor : QColor(Qt::black);
        it.penWidth = static_cast<float>(o.frameWidth);
        items.push_back(it);
    } else if (o.frameSides && o.frameWidth > 0) {
        const QRectF box(o.x, p.top, o.w, p.height);
        // The order left, top, right, bottom must match the bits set in the constructor, since bit
        // s selects sides[s].
        const QLineF sides[] = {QLineF(box.topLeft(), box.bottomLeft()), QLineF(box.topLeft(), box.topRight()),
                                QLineF(box.topRight(), box.bottomRight()), QLineF(box.bottomLeft(), box.bottomRight())};
        for (unsigned s = 0; s < 4; ++s) {
            if (!(o.frameSides & (1u << s))) {
                continue;
            }
            TDrawItem it;
            it.type = TDrawItem::Type::Line;
            SetLine(it, sides[s]);
            it.color = o.frameColor;
            it.penWidth = static_cast<float>(o.frameWidth);
            items.push_back(it);
        }
    }
}

TBandLayout::Result TBandLayout::Layout(IFieldEvaluator &fields) const
{
    // The order matters: growth decides the band's height, and the height decides how far cells
    // stretch. Items are made last, from the final boxes.
    std::vector<Placed> placed = PlaceObjects(fields);
    Result r;
    r.height = BandHeight(placed);
    StretchCells(placed, r.height);
    for (size_t i = 0; i < m_objects.size(); ++i) {
        const Object &o = m_objects[i];
        const Placed &p = placed[i];
        if (!p.visible) {
            continue;
        }
        switch (o.kind) {
        case TReportItem::Kind::Line:
            AddLine(o, p, r.items);
            break;
        case TReportItem::Kind::Rect:
            AddRect(o, p, fields, r.items);
            break;
        case TReportItem::Kind::Image:
            AddImage(o, p, r.items);
            break;
        case TReportItem::Kind::Text:
            AddText(o, p, r.items);
            AddFrame(o, p, r.items);
            break;
        // Objects of other kinds take part in placing but draw nothing.
        default:
            break;
        }
    }
    return r;
}

} // namespace report
