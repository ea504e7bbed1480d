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

    Kind ItemKind() const { return m_kind; }
    // The element name used in the file ("page", "band", "text", ...).
    QString ElementName() const { return ElementName(m_kind); }
    static QString ElementName(Kind kind);
    static bool KindFromElement(const QString &element, Kind &kind);
    static bool IsObjectKind(Kind kind)
    {
        return kind == Kind::Text || kind == Kind::Line || kind == Kind::Rect || kind == Kind::Image;
    }

    static const QList<TPropertyInfo> &Properties(Kind kind);
    const QList<TPropertyInfo> &Properties() const { return Properties(m_kind); }
    static const TPropertyInfo *FindProperty(Kind kind, const QString &name);
    QStringList PropertyNames() const;

    // The explicit value or the table's default; an invalid QVariant for an unknown name.
    QVariant Property(const QString &name) const;
    bool IsSet(const QString &name) const { return m_values.contains(name); }
    // Checks the name and the value against the table; throws EReportError with a Russian message.
    void SetProperty(const QString &name, const QVariant &value);
    void ResetProperty(const QString &name) { m_values.remove(name); }

    // The file's text form of a property and back; fromText throws EReportError on a bad value.
    QString PropertyText(const QString &name) const;
    void SetPropertyText(const QString &name, const QString &text);

    // Convenience typed reads for the layout.
    double Real(const QString &name) const { return Property(name).toDouble(); }
    bool Flag(const QString &name) const { return Property(name).toBool(); }
    QString Text(const QString &name) const { return Property(name).toString(); }

    bool operator==(const TReportItem &other) const { return m_kind == other.m_kind && m_values == other.m_values; }

private:
    Kind m_kind;
    QVariantMap m_values;
};

} // namespace report
