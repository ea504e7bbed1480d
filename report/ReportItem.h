#pragma once

#include "PropertyInfo.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace report {

// Anything a template is made of: the page, a band, an object on a band, a total. It is a bag of
// named properties checked against its kind's table; only what was set explicitly is stored, so a
// hand-written file keeps its attributes and everything else falls back to the table's default.
class TReportItem {
public:
    enum class Kind { Page, Band, Text, Line, Rect, Image, Total };

    explicit TReportItem(Kind kind = Kind::Text) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // The element name used in the file ("page", "band", "text", ...).
    QString elementName() const { return elementName(m_kind); }
    static QString elementName(Kind kind);
    static bool kindFromElement(const QString &element, Kind &kind);
    static bool isObjectKind(Kind kind)
    {
        return kind == Kind::Text || kind == Kind::Line || kind == Kind::Rect || kind == Kind::Image;
    }

    static const QList<TPropertyInfo> &properties(Kind kind);
    const QList<TPropertyInfo> &properties() const { return properties(m_kind); }
    static const TPropertyInfo *findProperty(Kind kind, const QString &name);
    QStringList propertyNames() const;

    // The explicit value or the table's default; an invalid QVariant for an unknown name.
    QVariant property(const QString &name) const;
    bool isSet(const QString &name) const { return m_values.contains(name); }
    // Checks the name and the value against the table; throws EReportError with a Russian message.
    void setProperty(const QString &name, const QVariant &value);
    void resetProperty(const QString &name) { m_values.remove(name); }

    // The file's text form of a property and back; fromText throws EReportError on a bad value.
    QString propertyText(const QString &name) const;
    void setPropertyText(const QString &name, const QString &text);

    // Convenience typed reads for the layout.
    double real(const QString &name) const { return property(name).toDouble(); }
    bool flag(const QString &name) const { return property(name).toBool(); }
    QString text(const QString &name) const { return property(name).toString(); }

    bool operator==(const TReportItem &other) const { return m_kind == other.m_kind && m_values == other.m_values; }

private:
    Kind m_kind;
    QVariantMap m_values;
};

} // namespace report
