#pragma once

#include "IPreviewData.h"
#include "ListDataSource.h"
#include "Report.h"

#include <memory>

namespace formvane {

// A report ready for the preview of the template being designed. Without data each field prints
// its own name in brackets; the page numbers, the date and the time print as they will.
class TDesignPreview {
public:
    TDesignPreview(const report::TReportTemplate &tpl, const QString &templatePath, IPreviewData *data);
    report::TReport &Report() { return m_report; }
    bool HasData() const { return m_hasData; }

private:
    report::TReport m_report;
    std::unique_ptr<report::TListDataSource> m_oneRow;
    bool m_hasData = false;
};

} // namespace formvane
