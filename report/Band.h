#pragma once

#include "ReportItem.h"

#include <QList>

namespace report {

// A horizontal strip of a page with its objects; what it prints and how often depends on its type.
class TBand {
public:
    enum class Type {
        ReportTitle,
        PageHeader,
        DataHeader,
        GroupHeader,
        MasterData,
        GroupFooter,
        DataFooter,
        Summary,
        PageFooter,
        Child
    };

    TBand() : m_item(TReportItem::Kind::Band) {}
    explicit TBand(Type type, double heightMm = 10.0);

    TReportItem &Item() { return m_item; }
    const TReportItem &Item() const { return m_item; }

    Type BandType() const;
    static QString TypeName(Type type);
    QString Name() const { return m_item.Text(QStringLiteral("name")); }
    double Height() const { return m_item.Real(QStringLiteral("height")); }

    QList<TReportItem> &Objects() { return m_objects; }
    const QList<TReportItem> &Objects() const { return m_objects; }
    // The object of that name on this band, or nullptr.
    TReportItem *FindObject(const QString &name);

    bool operator==(const TBand &other) const { return m_item == other.m_item && m_objects == other.m_objects; }

private:
    TReportItem m_item;
    QList<TReportItem> m_objects;
};

} // namespace report
