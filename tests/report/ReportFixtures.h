#pragma once

#include "PreparedReport.h"
#include "ReportTemplate.h"
#include "Value.h"

#include <QString>
#include <vector>

// A 100 × 100 mm page with 10 mm margins leaves an 80 × 80 mm area from y = 10 to y = 90, which
// keeps the expected geometry easy to read in the tests.
QString SmallPage(const QString &bands);
report::TReportTemplate TemplateFrom(const QString &xml);

struct Found {
    int page = -1;
    double top = 0; // mm from the page's top edge
};
// Where a text run with exactly this text was placed; page -1 when nowhere.
std::vector<Found> FindText(const report::TPreparedReport &r, const QString &text);
QStringList TextsOnPage(const report::TPreparedReport &r, int page);
