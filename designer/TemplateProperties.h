#pragma once

#include "DesignDocument.h"

#include <QList>
#include <QString>

namespace formvane {

// The property table of whatever the panel edits, read and written by name. The report's own
// properties (its title) live outside the engine's items, so they get their own small table here.
namespace TTemplateProperties {

const QList<report::TPropertyInfo> &of(const report::TReportTemplate &tpl, const TEditTarget &target);
const report::TPropertyInfo *find(const report::TReportTemplate &tpl, const TEditTarget &target, const QString &name);
QString text(const report::TReportTemplate &tpl, const TEditTarget &target, const QString &name);
bool exists(const report::TReportTemplate &tpl, const TEditTarget &target);
// Sets one property on tpl; an empty text returns it to its default. Throws EReportError.
void apply(report::TReportTemplate &tpl, const TEditTarget &target, const QString &name, const QString &text);
// The caption users see for an enumeration's file word ("center" → "по центру").
QString choiceCaption(const QString &choice);

} // namespace TTemplateProperties

} // namespace formvane
