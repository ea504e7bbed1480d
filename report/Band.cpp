/*
 * Keeps a band's type and height as properties of its report item; the type is stored as a text
 * name and mapped back to the enum on reading.
 */
#include "Band.h"

namespace report {

namespace {
// The order must match TBand::Type, because TypeName and BandType both use the position as the
// enum value.
const char *const typeNames[] = {"reportTitle", "pageHeader", "dataHeader", "groupHeader", "masterData",
                                 "groupFooter", "dataFooter", "summary",    "pageFooter",  "child"};
}

TBand::TBand(Type type, double heightMm) : m_item(TReportItem::Kind::Band)
{
    m_item.SetProperty(QStringLiteral("type"), TypeName(type));
    m_item.SetProperty(QStringLiteral("height"), heightMm);
}

TBand::Type TBand::BandType() const
{
    const QString t = m_item.Text(QStringLiteral("type"));
    for (int i = 0; i < 10; ++i) {
        if (t == QLatin1String(typeNames[i])) {
            return static_cast<Type>(i);
        }
    }
    // A missing or unknown type name reads as a master data band.
    return Type::MasterData;
}

QString TBand::TypeName(Type type)
{
    return QString::fromLatin1(typeNames[static_cast<int>(type)]);
}

TReportItem *TBand::FindObject(const QString &name)
{
    for (TReportItem &o : m_objects) {
        if (o.Text(QStringLiteral("name")) == name) {
            return &o;
        }
    }
    return nullptr;
}

} // namespace report
