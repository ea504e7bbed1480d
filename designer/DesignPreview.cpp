#include "DesignPreview.h"

#include <QStringList>

namespace formvane {

using report::TReportItem;
using report::TValue;

TDesignPreview::TDesignPreview(const report::TReportTemplate &tpl, const QString &templatePath, IPreviewData *data)
{
    m_report.SetTemplate(tpl);
    if (data && data->Attach(templatePath, m_report)) {
        m_hasData = true;
        return;
    }
    // Conditions cannot be judged on names, and a display format would print a name as 0,00:
    // show everything the template holds, each field by its name.
    for (report::TBand &band : m_report.Templ().Bands()) {
        for (TReportItem &o : band.Objects()) {
            o.ResetProperty(QStringLiteral("visible"));
            if (o.ItemKind() == TReportItem::Kind::Text) {
                o.ResetProperty(QStringLiteral("format"));
                o.ResetProperty(QStringLiteral("hideZeros"));
            }
        }
    }
    // One row, so that the data band prints once.
    m_oneRow = std::make_unique<report::TListDataSource>(QStringList());
    m_oneRow->AddRow({});
    m_report.SetDataSource(m_oneRow.get());
    m_report.SetValueCallback([](const QString &name, TValue &value) {
        static const QStringList builtIns = {QStringLiteral("page"),     QStringLiteral("totalpages"),
                                             QStringLiteral("pagenofm"), QStringLiteral("date"),
                                             QStringLiteral("time"),     QStringLiteral("row#")};
        if (builtIns.contains(name.trimmed().toLower())) {
            return false;
        }
        value = TValue::Text(QStringLiteral("[%1]").arg(name));
        return true;
    });
}

} // namespace formvane
