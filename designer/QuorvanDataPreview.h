#pragma once

#include "ReportRunner.h"

#include <QString>
#include <functional>

class QWidget;

namespace report {
class TReport;
class TReportTemplate;
} // namespace report

namespace formvane {

// Previews a template as edited over a Quorvan database, through the same report code as
// Quorvan's menu: the template goes to a temporary Reports folder under the report's name, and the
// report is built there from the chosen file and parameters.
class TQuorvanDataPreview {
public:
    // The report a template file stands for: its base name when that is a report's name.
    static QString ReportNameOf(const QString &templatePath);

    // Builds the report; `show` receives it. Throws quorvan::Exception with the Russian reason.
    static void Build(const report::TReportTemplate &tpl, const QString &databaseFile,
                      const quorvan::TReportRequest &request, const std::function<void(report::TReport &)> &show);

    // The designer's command: asks for the database and the parameters, then shows the preview.
    static void Run(const report::TReportTemplate &tpl, const QString &templatePath, QWidget *parent);
};

} // namespace formvane
