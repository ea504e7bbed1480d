#pragma once

#include "ReportTemplate.h"
#include "TemplateWriter.h"

#include <ostream>

namespace report {

// A template that differs from the expected one is shown as the file it would be saved as.
inline void PrintTo(const TReportTemplate &tpl, std::ostream *os)
{
    *os << TTemplateWriter::ToXml(tpl).toStdString();
}

} // namespace report
