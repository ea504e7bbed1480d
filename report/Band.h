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

    TReportItem &item() { return m_item; }
    const TReportItem &item() const { return m_item; }

    Type type() const;
    static QString typeName(Type type);
    QString name() const { return m_item.text(QStringLiteral("name")); }
    double height() const { return m_item.real(QStringLiteral("height")); }

    QList<TReportItem> &objects() { return m_objects; }
    const QList<TReportItem> &objects() const { return m_objects; }
    // The object of that name on this band, or nullptr.
    TReportItem *findObject(const QString &name);

    bool operator==(const TBand &other) const { return m_item == other.m_item && m_objects == other.m_objects; }

private:
    TReportItem m_item;
    QList<TReportItem> m_objects;
};

} // namespace report
