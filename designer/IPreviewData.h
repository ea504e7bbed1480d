#pragma once

#include <QString>

namespace report {
class TReport;
}

namespace formvane {

// Where the designer's preview could get real data for a template: a host that knows the
// report behind a template file gives the report its data source and value callback. Formvane
// ships none, and its preview then shows every field by its name.
class IPreviewData {
public:
    virtual ~IPreviewData() = default;
    // True when it has given report the data of the template at templatePath.
    virtual bool Attach(const QString &templatePath, report::TReport &report) = 0;
};

} // namespace formvane
