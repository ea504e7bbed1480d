#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace report {

// One editable property of a template item. The same table drives reading and writing templates
// and the designer's property panel, so a property exists in exactly one place.
struct TPropertyInfo {
    enum class Type {
        Real, // millimetres or points, a decimal number with a point
        Integer,
        Bool, // "true" or "false"
        Text,
        Enum,   // one of choices
        Color,  // "#rrggbb", empty for none where allowed
        Sides,  // frame sides: "none", "all" or any of "left top right bottom"
        Format, // display format, see TDisplayFormat
    };

    QString name;
    Type type = Type::Text;
    QVariant defaultValue;
    QStringList choices;    // for Enum
    QString caption;        // Russian caption for the designer
    bool isContent = false; // written as the element's text instead of an attribute
};

} // namespace report
