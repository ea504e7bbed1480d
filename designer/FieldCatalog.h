#pragma once

#include "ReportTemplate.h"

#include <QList>
#include <QString>

namespace formvane {

// The names a template can print, for the designer's field list: the data columns and variables
// its report gets (from the catalogue below, by the template's file name), the names the template
// already uses, its totals and the engine's built-in names.
struct TField {
    enum class Group { Data, Used, Total, BuiltIn };
    Group group = Group::Data;
    QString name;
    QString caption; // what it is, in Russian; may be empty
};

class TFieldCatalog {
public:
    static QList<TField> FieldsFor(const QString &templatePath, const report::TReportTemplate &tpl);
    static QString GroupCaption(TField::Group group);

    // One template's report: its file name without the folder, and the names it is given.
    struct Entry {
        const char *file;
        QList<QPair<const char *, const char *>> fields; // name, caption
    };
    static const QList<Entry> &Entries();
};

} // namespace formvane
