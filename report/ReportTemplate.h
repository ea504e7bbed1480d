#pragma once

#include "Band.h"
#include "ReportItem.h"

#include <QList>
#include <QSizeF>
#include <QString>

namespace report {

// A report template in memory: one page setup, the bands in the order they are listed in the file,
// and the totals. Plain values, so the designer can copy one for undo.
class TReportTemplate {
public:
    static constexpr int FormatVersion = 1;

    TReportTemplate() : m_page(TReportItem::Kind::Page) {}

    TReportItem &Page() { return m_page; }
    const TReportItem &Page() const { return m_page; }
    // Paper size in millimetres with the orientation applied.
    QSizeF PageSize() const;

    QList<TBand> &Bands() { return m_bands; }
    const QList<TBand> &Bands() const { return m_bands; }
    QList<TReportItem> &Totals() { return m_totals; }
    const QList<TReportItem> &Totals() const { return m_totals; }

    // Report title shown in the designer; optional.
    QString Title() const { return m_title; }
    void SetTitle(const QString &title) { m_title = title; }

    // Folder the template was loaded from: images are looked up only there.
    QString Folder() const { return m_folder; }
    void SetFolder(const QString &folder) { m_folder = folder; }

    TBand &AddBand(TBand::Type type, double heightMm = 10.0);
    TBand *FindBand(const QString &name);
    const TBand *FindBand(const QString &name) const;
    // First object of that name on any band, for the designer's "object by name" access.
    TReportItem *FindObject(const QString &name);

    // Checks the references between items (group footers, child parents, totals); throws
    // EReportError with a Russian message naming the first fault.
    void Validate() const;

    bool operator==(const TReportTemplate &other) const
    {
        return m_title == other.m_title && m_page == other.m_page && m_bands == other.m_bands
               && m_totals == other.m_totals;
    }

private:
    QString m_title;
    QString m_folder;
    TReportItem m_page;
    QList<TBand> m_bands;
    QList<TReportItem> m_totals;
};

} // namespace report
