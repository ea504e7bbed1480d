#pragma once

#include "EReportError.h"
#include "EditTarget.h"
#include "ReportTemplate.h"

namespace formvane {

// What an edit must leave intact beyond the engine's own checks: objects inside their bands, and
// new bands that come with the names and references the template needs to stay valid.
namespace TTemplateRules {

// Runs an edit of tpl and keeps it only when the template is still valid afterwards; otherwise
// tpl is restored and the EReportError passed on.
template <typename Edit> void Checked(report::TReportTemplate &tpl, Edit edit)
{
    const report::TReportTemplate before = tpl;
    try {
        edit();
        tpl.Validate();
    } catch (const report::EReportError &) {
        tpl = before;
        throw;
    }
}

// A name no band and no total uses yet: stem1, stem2, ...
QString FreeName(const report::TReportTemplate &tpl, const QString &stem);
// A band of that type ready to be added: a group header gets a name and a placeholder condition,
// a group footer the last group without one, a child the current band as its parent (which is
// named on the way if it has no name). Throws EReportError when there is nothing to attach to.
report::TBand NewBand(report::TReportTemplate &tpl, report::TBand::Type type, int currentBand);
// After property name of target changed: throws when an object left its band (bandWidth wide) or a
// band became lower than its objects.
void CheckFits(const report::TReportTemplate &tpl, const TEditTarget &target, const QString &name, double bandWidth);

} // namespace TTemplateRules

} // namespace formvane
