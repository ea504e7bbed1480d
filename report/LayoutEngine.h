#pragma once

#include "IDataSource.h"
#include "PreparedReport.h"
#include "ReportTemplate.h"
#include "Value.h"

#include <QDateTime>
#include <functional>

namespace report {

// The host's value callback: offered every bracketed name first; returns true when it has set value.
using ValueCallback = std::function<bool(const QString &name, TValue &value)>;

// Lays a template out into prepared pages in millimetres. One pass, or two when the report prints
// something before it is known (the total number of pages, a total marked running="false").
class TLayoutEngine {
public:
    TLayoutEngine(const TReportTemplate &tpl, IDataSource *data, ValueCallback callback, QDateTime now);
    ~TLayoutEngine();
    TLayoutEngine(const TLayoutEngine &) = delete;
    TLayoutEngine &operator=(const TLayoutEngine &) = delete;

    // Throws EReportError on a template fault found only now (a bad format, a broken reference).
    TPreparedReport Run();

private:
    class Pass;
    struct Reuse;
    const TReportTemplate &m_template;
    IDataSource *m_data;
    ValueCallback m_callback;
    QDateTime m_now;
};

} // namespace report
