#include "Report.h"

#include "PagePainter.h"
#include "PreviewDialog.h"
#include "TemplateReader.h"

#include <QFileInfo>

namespace report {

void TReport::load(const QString &path)
{
    m_template = TTemplateReader::load(path);
    m_isPrepared = false;
}

const TPreparedReport &TReport::prepare()
{
    TLayoutEngine engine(m_template, m_data, m_callback, m_now.isValid() ? m_now : QDateTime::currentDateTime());
    m_prepared = engine.run();
    m_isPrepared = true;
    return m_prepared;
}

void TReport::showPreview(QWidget *parent)
{
    prepare();
    TPreviewDialog dialog(m_prepared, m_template.title(), parent);
    dialog.exec();
}

void TReport::exportPdf(const QString &path)
{
    if (!m_isPrepared)
        prepare();
    TPagePainter::exportPdf(m_prepared, path, m_template.title());
}

QImage TReport::renderPage(int page, double dpi)
{
    if (!m_isPrepared)
        prepare();
    return TPagePainter::renderPage(m_prepared, page, dpi);
}

} // namespace report
