#include "Report.h"

#include "PagePainter.h"
#include "PreviewDialog.h"
#include "TemplateReader.h"

#include <QFileInfo>

namespace report {

void TReport::Load(const QString &path)
{
    m_template = TTemplateReader::Load(path);
    m_isPrepared = false;
}

void TReport::SetTemplate(const TReportTemplate &tpl)
{
    m_template = tpl;
    m_isPrepared = false;
}

const TPreparedReport &TReport::Prepare()
{
    TLayoutEngine engine(m_template, m_data, m_callback, m_now.isValid() ? m_now : QDateTime::currentDateTime());
    m_prepared = engine.Run();
    m_isPrepared = true;
    return m_prepared;
}

void TReport::ShowPreview(QWidget *parent)
{
    // A host that prepared the report itself may have let go of its data since (the report
    // manager does, so that nothing reaches back into borrowed rows): laying it out again here
    // would print every field as "[?Name]". The pages it prepared are the ones to show.
    if (!m_isPrepared) {
        Prepare();
    }
    TPreviewDialog dialog(m_prepared, m_template.Title(), parent);
    dialog.exec();
}

void TReport::ExportPdf(const QString &path)
{
    if (!m_isPrepared) {
        Prepare();
    }
    TPagePainter::ExportPdf(m_prepared, path, m_template.Title());
}

QImage TReport::RenderPage(int page, double dpi)
{
    if (!m_isPrepared) {
        Prepare();
    }
    return TPagePainter::RenderPage(m_prepared, page, dpi);
}

} // namespace report
