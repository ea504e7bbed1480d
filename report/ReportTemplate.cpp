/*
 * Computes the sheet size, finds bands and objects by name, and checks that the parts of a
 * template agree with each other. PageSize feeds Validate, which first makes sure something is
 * left between the margins. Validate then walks the bands twice: the first pass collects names and
 * adds up heights, the second resolves references against those names, so a band may refer to one
 * listed after it. Totals come last because they refer to both groups and bands. The first failed
 * check throws EReportError, and nothing in the template is changed.
 */
#include "ReportTemplate.h"

#include "EReportError.h"

#include <QSet>

namespace report {

QSizeF TReportTemplate::PageSize() const
{
    const QString size = m_page.Text(QStringLiteral("size"));
    QSizeF s;
    if (size == QLatin1String("A4")) {
        s = QSizeF(210, 297);
    } else if (size == QLatin1String("A5")) {
        s = QSizeF(148, 210);
    } else if (size == QLatin1String("A3")) {
        s = QSizeF(297, 420);
    } else if (size == QLatin1String("Letter")) {
        s = QSizeF(215.9, 279.4);
    } else {
        // Any other size takes width and height from the page; for the named sizes above those two
        // properties are ignored.
        s = QSizeF(m_page.Real(QStringLiteral("width")), m_page.Real(QStringLiteral("height")));
    }
    if (m_page.Text(QStringLiteral("orientation")) == QLatin1String("landscape")) {
        // Custom sizes are swapped too: A4 gives 297 x 210, and 100 x 150 gives 150 x 100.
        s.transpose();
    }
    return s;
}

TBand &TReportTemplate::AddBand(TBand::Type type, double heightMm)
{
    // The returned reference points into m_bands, so it must not be kept across a later change to
    // the list.
    m_bands.append(TBand(type, heightMm));
    return m_bands.last();
}

TBand *TReportTemplate::FindBand(const QString &name)
{
    for (TBand &b : m_bands) {
        // The first match in list order wins, and nullptr means none. The pointer goes stale once
        // the list is changed.
        if (b.Name() == name) {
            return &b;
        }
    }
    return nullptr;
}

const TBand *TReportTemplate::FindBand(const QString &name) const
{
    for (const TBand &b : m_bands) {
        if (b.Name() == name) {
            return &b;
        }
    }
    return nullptr;
}

TReportItem *TReportTemplate::FindObject(const QString &name)
{
    for (TBand &b : m_bands) {
        if (TReportItem *o = b.FindObject(name)) {
            return o;
        }
    }
    return nullptr;
}

void TReportTemplate::Validate() const
{
    const QSizeF size = PageSize();
    // A 210 mm wide page with margins of 20 and 10 leaves 180.
    const double usableW =
        size.width() - m_page.Real(QStringLiteral("marginLeft")) - m_page.Real(QStringLiteral("marginRight"));
    const double usableH =
        size.height() - m_page.Real(QStringLiteral("marginTop")) - m_page.Real(QStringLiteral("marginBottom"));
    if (size.width() <= 0 || size.height() <= 0 || usableW <= 0 || usableH <= 0) {
        throw EReportError(QStringLiteral("Поля страницы не оставляют места для печати."));
    }

    // Holds group header names alone, while names holds those of all named bands; a group footer
    // must match the narrower set.
    QSet<QString> groups;
    QSet<QString> names;
    int dataBands = 0;
    double fixedHeight = 0;
    for (const TBand &b : m_bands) {
        if (b.Height() < 0) {
            throw EReportError(QStringLiteral("Высота полосы не может быть отрицательной."));
        }
        // Any number of bands may stay unnamed; they just cannot be referred to.
        if (!b.Name().isEmpty()) {
            if (names.contains(b.Name())) {
                throw EReportError(QStringLiteral("Имя полосы «%1» повторяется.").arg(b.Name()));
            }
            names.insert(b.Name());
        }
        switch (b.BandType()) {
        case TBand::Type::GroupHeader:
            if (b.Name().isEmpty()) {
                throw EReportError(QStringLiteral("У заголовка группы должно быть имя."));
            }
            if (b.Item().Text(QStringLiteral("condition")).trimmed().isEmpty()) {
                throw EReportError(QStringLiteral("У группы «%1» не задано условие.").arg(b.Name()));
            }
            groups.insert(b.Name());
            break;
        case TBand::Type::MasterData:
            ++dataBands;
            break;
        case TBand::Type::PageHeader:
        case TBand::Type::PageFooter:
            fixedHeight += b.Height();
            break;
        default:
            break;
        }
    }
    if (dataBands > 1) {
        throw EReportError(QStringLiteral("В шаблоне может быть только одна полоса данных."));
    }
    // Equality is refused as well: with 277 mm usable, a 200 mm header and a 77 mm footer leave
    // nothing for data.
    if (fixedHeight >= usableH) {
        throw EReportError(QStringLiteral("Верхний и нижний колонтитулы не оставляют места на странице."));
    }
    for (const TBand &b : m_bands) {
        if (b.BandType() == TBand::Type::GroupFooter && !groups.contains(b.Item().Text(QStringLiteral("group")))) {
            throw EReportError(QStringLiteral("Подвал группы ссылается на неизвестную группу «%1».")
                                   .arg(b.Item().Text(QStringLiteral("group"))));
        }
        if (b.BandType() == TBand::Type::Child) {
            const QString parent = b.Item().Text(QStringLiteral("parent"));
            // An empty parent fails here too, since empty names are never put into the set.
            if (!names.contains(parent) || parent == b.Name()) {
                throw EReportError(QStringLiteral("Дочерняя полоса ссылается на неизвестную полосу «%1».").arg(parent));
            }
        }
    }
    QSet<QString> totals;
    for (const TReportItem &t : m_totals) {
        const QString name = t.Text(QStringLiteral("name"));
        if (name.isEmpty()) {
            throw EReportError(QStringLiteral("У итога должно быть имя."));
        }
        if (totals.contains(name)) {
            throw EReportError(QStringLiteral("Имя итога «%1» повторяется.").arg(name));
        }
        totals.insert(name);
        // The group property is looked at only when the total resets by group.
        if (t.Text(QStringLiteral("reset")) == QLatin1String("group")
            && !groups.contains(t.Text(QStringLiteral("group")))) {
            throw EReportError(QStringLiteral("Итог «%1» сбрасывается по неизвестной группе «%2».")
                                   .arg(name, t.Text(QStringLiteral("group"))));
        }
        const QString band = t.Text(QStringLiteral("band"));
        if (!band.isEmpty() && !names.contains(band)) {
            throw EReportError(QStringLiteral("Итог «%1» ссылается на неизвестную полосу «%2».").arg(name, band));
        }
        // Counting needs no expression; the other functions do.
        if (t.Text(QStringLiteral("function")) != QLatin1String("count")
            && t.Text(QStringLiteral("value")).trimmed().isEmpty()) {
            throw EReportError(QStringLiteral("У итога «%1» не задано выражение.").arg(name));
        }
    }
}

} // namespace report
