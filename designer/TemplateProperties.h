#pragma once

#include "EditTarget.h"
#include "ReportTemplate.h"

#include <QList>
#include <QString>

namespace formvane {

// The property table of whatever the panel edits, read and written by name. The report's own
// properties (its title) live outside the engine's items, so they get their own small table here.
namespace TTemplateProperties {

const QList<report::TPropertyInfo> &Of(const report::TReportTemplate &tpl, const TEditTarget &target);
const report::TPropertyInfo *Find(const report::TReportTemplate &tpl, const TEditTarget &target, const QString &name);
QString Text(const report::TReportTemplate &tpl, const TEditTarget &target, const QString &name);
bool Exists(const report::TReportTemplate &tpl, const TEditTarget &target);
// Sets one property on tpl; an empty text returns it to its default. Throws EReportError.
void Apply(report::TReportTemplate &tpl, const TEditTarget &target, const QString &name, const QString &text);
// The caption users see for an enumeration's file word ("center" → "по центру").
QString ChoiceCaption(const QString &choice);

} // namespace TTemplateProperties

} // namespace formvane
