#include "ReportTemplate.h"

#include "EReportError.h"

#include <QSet>

namespace report {

QSizeF TReportTemplate::pageSize() const
{
    const QString size = m_page.text(QStringLiteral("size"));
    QSizeF s;
    if (size == QLatin1String("A4"))
        s = QSizeF(210, 297);
    else if (size == QLatin1String("A5"))
        s = QSizeF(148, 210);
    else if (size == QLatin1String("A3"))
        s = QSizeF(297, 420);
    else if (size == QLatin1String("Letter"))
        s = QSizeF(215.9, 279.4);
    else
        s = QSizeF(m_page.real(QStringLiteral("width")), m_page.real(QStringLiteral("height")));
    if (m_page.text(QStringLiteral("orientation")) == QLatin1String("landscape"))
        s.transpose();
    return s;
}

TBand &TReportTemplate::addBand(TBand::Type type, double heightMm)
{
    m_bands.append(TBand(type, heightMm));
    return m_bands.last();
}

TBand *TReportTemplate::findBand(const QString &name)
{
    for (TBand &b : m_bands)
        if (b.name() == name)
            return &b;
    return nullptr;
}

const TBand *TReportTemplate::findBand(const QString &name) const
{
    for (const TBand &b : m_bands)
        if (b.name() == name)
            return &b;
    return nullptr;
}

TReportItem *TReportTemplate::findObject(const QString &name)
{
    for (TBand &b : m_bands)
        if (TReportItem *o = b.findObject(name))
            return o;
    return nullptr;
}

void TReportTemplate::validate() const
{
    const QSizeF size = pageSize();
    const double usableW =
        size.width() - m_page.real(QStringLiteral("marginLeft")) - m_page.real(QStringLiteral("marginRight"));
    const double usableH =
        size.height() - m_page.real(QStringLiteral("marginTop")) - m_page.real(QStringLiteral("marginBottom"));
    if (size.width() <= 0 || size.height() <= 0 || usableW <= 0 || usableH <= 0)
        throw EReportError(QStringLiteral("Поля страницы не оставляют места для печати."));

    QSet<QString> groups;
    QSet<QString> names;
    int dataBands = 0;
    double fixedHeight = 0;
    for (const TBand &b : m_bands) {
        if (b.height() < 0)
            throw EReportError(QStringLiteral("Высота полосы не может быть отрицательной."));
        if (!b.name().isEmpty()) {
            if (names.contains(b.name()))
                throw EReportError(QStringLiteral("Имя полосы «%1» повторяется.").arg(b.name()));
            names.insert(b.name());
        }
        switch (b.type()) {
        case TBand::Type::GroupHeader:
            if (b.name().isEmpty())
                throw EReportError(QStringLiteral("У заголовка группы должно быть имя."));
            if (b.item().text(QStringLiteral("condition")).trimmed().isEmpty())
                throw EReportError(QStringLiteral("У группы «%1» не задано условие.").arg(b.name()));
            groups.insert(b.name());
            break;
        case TBand::Type::MasterData:
            ++dataBands;
            break;
        case TBand::Type::PageHeader:
        case TBand::Type::PageFooter:
            fixedHeight += b.height();
            break;
        default:
            break;
        }
    }
    if (dataBands > 1)
        throw EReportError(QStringLiteral("В шаблоне может быть только одна полоса данных."));
    if (fixedHeight >= usableH)
        throw EReportError(QStringLiteral("Верхний и нижний колонтитулы не оставляют места на странице."));
    for (const TBand &b : m_bands) {
        if (b.type() == TBand::Type::GroupFooter && !groups.contains(b.item().text(QStringLiteral("group"))))
            throw EReportError(QStringLiteral("Подвал группы ссылается на неизвестную группу «%1».")
                                   .arg(b.item().text(QStringLiteral("group"))));
        if (b.type() == TBand::Type::Child) {
            const QString parent = b.item().text(QStringLiteral("parent"));
            if (!names.contains(parent) || parent == b.name())
                throw EReportError(QStringLiteral("Дочерняя полоса ссылается на неизвестную полосу «%1».").arg(parent));
        }
    }
    QSet<QString> totals;
    for (const TReportItem &t : m_totals) {
        const QString name = t.text(QStringLiteral("name"));
        if (name.isEmpty())
            throw EReportError(QStringLiteral("У итога должно быть имя."));
        if (totals.contains(name))
            throw EReportError(QStringLiteral("Имя итога «%1» повторяется.").arg(name));
        totals.insert(name);
        if (t.text(QStringLiteral("reset")) == QLatin1String("group")
            && !groups.contains(t.text(QStringLiteral("group"))))
            throw EReportError(QStringLiteral("Итог «%1» сбрасывается по неизвестной группе «%2».")
                                   .arg(name, t.text(QStringLiteral("group"))));
        const QString band = t.text(QStringLiteral("band"));
        if (!band.isEmpty() && !names.contains(band))
            throw EReportError(QStringLiteral("Итог «%1» ссылается на неизвестную полосу «%2».").arg(name, band));
        if (t.text(QStringLiteral("function")) != QLatin1String("count")
            && t.text(QStringLiteral("value")).trimmed().isEmpty())
            throw EReportError(QStringLiteral("У итога «%1» не задано выражение.").arg(name));
    }
}

} // namespace report
