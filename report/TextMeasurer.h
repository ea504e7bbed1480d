#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>

class QPaintDevice;

namespace report {

// All text is measured against one fixed, high-resolution reference device so that the layout in
// millimetres is the same whatever it is later painted on. At 7200 dpi one point is exactly 100
// reference pixels.
class TTextMeasurer {
public:
    static constexpr double ReferenceDpi = 7200.0;
    static constexpr double PixelsPerMm = ReferenceDpi / 25.4;
    static constexpr const char *FallbackFamily = "Liberation Sans";

    struct Line {
        QString text;
        double x = 0;     // mm from the paragraph's left edge
        double width = 0; // mm
        bool lastOfParagraph = false;
    };

    static QPaintDevice *ReferenceDevice();

    // A font for the layout; an unknown family becomes the fallback and substituted is set.
    static QFont MakeFont(const QString &family, double pointSize, bool bold, bool italic, bool underline,
                          bool *substituted = nullptr);
    static bool IsFontAvailable(const QString &family);
    // The metric-compatible family of another system (Arial and Liberation Sans, both ways); empty
    // when the family has none. makeFont takes it, without a warning, when the family is missing.
    static QString MetricTwin(const QString &family);

    static double TextWidth(const QFont &font, const QString &text); // mm
    static double LineSpacing(const QFont &font);                    // mm
    static double Ascent(const QFont &font);                         // mm

    // Breaks text into lines of at most width mm; the first line of each paragraph is indented.
    static QList<Line> BreakLines(const QFont &font, const QString &text, double width, double indent, bool wrap);
};

} // namespace report
