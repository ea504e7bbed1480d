/*
 * Draws one page of a report that it refers to but does not own, set in from the widget's edges by
 * Border pixels. The report must outlive the widget, and the page number must exist in it, since
 * sizeHint and paintEvent index the pages by it.
 */
#include "PageView.h"

#include "PagePainter.h"

#include <QPainter>

namespace report {

TPageView::TPageView(const TPreparedReport &report, QWidget *parent) : QWidget(parent), m_report(report)
{
    // paintEvent fills the whole widget, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPageView::SetPage(int page)
{
    m_page = page;
    update();
}

void TPageView::SetPixelsPerMm(double ppm)
{
    m_ppm = ppm;
    resize(sizeHint());
    update();
}

QSize TPageView::sizeHint() const
{
    // At 4 pixels per millimetre an A4 page asks for 210 * 4 + 24 = 864 by 1212 pixels.
    const QSizeF mm = m_report.PageCount() > 0 ? m_report.pages.at(m_page).size : QSizeF(210, 297);
    return QSize(qCeil(mm.width() * m_ppm) + 2 * Border, qCeil(mm.height() * m_ppm) + 2 * Border);
}

void TPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (m_report.PageCount() == 0) {
        return;
    }
    const QSizeF mm = m_report.pages.at(m_page).size;
    const QRectF paper(Border, Border, mm.width() * m_ppm, mm.height() * m_ppm);
    p.fillRect(paper.translated(3, 3), QColor(0, 0, 0, 60));
    p.fillRect(paper, Qt::white);
    p.translate(paper.topLeft());
    TPagePainter::Paint(p, m_report, m_page, m_ppm);
}

} // namespace report
