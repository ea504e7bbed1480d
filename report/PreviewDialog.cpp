/*
 * Shows a prepared report, borrowed by reference, in a modal window with a tool bar, a scrolled
 * page view and a strip of warnings. The page commands go through SetCurrentPage and the zoom
 * commands through SetZoom; both end in ApplyZoom, which works out the scale from the viewport and
 * the current page and hands it to the view. Resizing leads to ApplyZoom as well. Printing and PDF
 * export pass the same report to TPagePainter and turn its EReportError into a message box. The
 * report must outlive the dialog.
 */
#include "PreviewDialog.h"

#include "EReportError.h"
#include "PagePainter.h"
#include "PageView.h"

#include <QActionGroup>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace report {

TPreviewDialog::TPreviewDialog(const TPreparedReport &report, const QString &title, QWidget *parent)
    : QDialog(parent), m_report(report), m_title(title)
{
    setModal(true);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Предварительный просмотр")
                                   : QStringLiteral("Предварительный просмотр — %1").arg(title));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(900, 700);

    auto *toolbar = new QToolBar(this);
    m_toolbar = toolbar;
    auto add = [&](const QString &text, const QKeySequence &key) {
        QAction *a = toolbar->addAction(text);
        a->setShortcut(key);
        return a;
    };
    PrintAction = add(QStringLiteral("Печать..."), QKeySequence::Print);
    SavePdfAction = add(QStringLiteral("Сохранить в PDF..."), QKeySequence::Save);
    toolbar->addSeparator();
    FirstPageAction = add(QStringLiteral("Первая"), QKeySequence(Qt::CTRL | Qt::Key_Home));
    PriorPageAction = add(QStringLiteral("Предыдущая"), QKeySequence(Qt::Key_PageUp));
    m_pageLabel = new QLabel(toolbar);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(m_pageLabel);
    NextPageAction = add(QStringLiteral("Следующая"), QKeySequence(Qt::Key_PageDown));
    LastPageAction = add(QStringLiteral("Последняя"), QKeySequence(Qt::CTRL | Qt::Key_End));
    toolbar->addSeparator();
    FitWidthAction = add(QStringLiteral("По ширине"), QKeySequence());
    FitPageAction = add(QStringLiteral("Страница целиком"), QKeySequence());
    ActualSizeAction = add(QStringLiteral("100 %"), QKeySequence());
    // An action group is exclusive by default, so checking one zoom mode unchecks the other two.
    auto *zoomGroup = new QActionGroup(this);
    for (QAction *a : {FitWidthAction, FitPageAction, ActualSizeAction}) {
        a->setCheckable(true);
        zoomGroup->addAction(a);
    }
    // Matches the initial value of m_zoom. Checking by code does not emit triggered, so the scale
    // is first applied by the ApplyZoom call at the end of the constructor.
    FitWidthAction->setChecked(true);
    toolbar->addSeparator();
    CloseAction = add(QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));

    // Created without a parent because setWidget makes the scroll area its owner.
    m_view = new TPageView(report);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_scroll, 1);
    m_warnings = new QLabel(this);
    m_warnings->setObjectName(QStringLiteral("WarningsLabel"));
    m_warnings->setAccessibleName(QStringLiteral("Предупреждения отчёта"));
    m_warnings->setWordWrap(true);
    // Plain text keeps characters such as < in a warning from being read as markup.
    m_warnings->setTextFormat(Qt::PlainText);
    m_warnings->setContentsMargins(8, 4, 8, 4);
    m_warnings->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_warnings->setText(report.warnings.join(QLatin1Char('\n')));
    // A hidden label takes no room in the layout, so the pages get the full height when there are
    // no warnings.
    m_warnings->setVisible(!report.warnings.isEmpty());
    layout->addWidget(m_warnings);

    connect(FirstPageAction, &QAction::triggered, this, [this] { SetCurrentPage(0); });
    connect(PriorPageAction, &QAction::triggered, this, [this] { SetCurrentPage(CurrentPage() - 1); });
    connect(NextPageAction, &QAction::triggered, this, [this] { SetCurrentPage(CurrentPage() + 1); });
    connect(LastPageAction, &QAction::triggered, this, [this] { SetCurrentPage(m_report.PageCount() - 1); });
    connect(FitWidthAction, &QAction::triggered, this, [this] { SetZoom(Zoom::FitWidth); });
    connect(FitPageAction, &QAction::triggered, this, [this] { SetZoom(Zoom::FitPage); });
    connect(ActualSizeAction, &QAction::triggered, this, [this] { SetZoom(Zoom::Actual); });
    connect(PrintAction, &QAction::triggered, this, &TPreviewDialog::PrintActionExecute);
    connect(SavePdfAction, &QAction::triggered, this, &TPreviewDialog::SavePdfActionExecute);
    connect(CloseAction, &QAction::triggered, this, &QDialog::accept);

    // The page is fitted to the room it finally gets: the scroll area learns its size only once the
    // window is laid out, after the window's own first resize.
    m_scroll->viewport()->installEventFilter(this);
    ApplyZoom();
    UpdateActions();
}

bool TPreviewDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The actual size does not depend on the viewport, so only the two fitted modes are
    // recomputed. The event then goes on to the base class, since the filter only observes it.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom != Zoom::Actual) {
        ApplyZoom();
    }
    return QDialog::eventFilter(watched, event);
}

void TPreviewDialog::showEvent(QShowEvent *event)
{
    // Every command of the tool bar stays in sight, "Закрыть" too: its width is known once the
    // window's style and font apply.
    const int needed =
        m_toolbar->sizeHint().width() + layout()->contentsMargins().left() + layout()->contentsMargins().right();
    setMinimumWidth(needed);
    // The height is kept: with 1040 pixels needed, a window of 900 x 700 becomes 1040 x 700, while
    // a wider one stays as it is.
    if (width() < needed) {
        resize(needed, height());
    }
    QDialog::showEvent(event);
}

// The view holds the page index; the dialog keeps no copy that could drift from it.
int TPreviewDialog::CurrentPage() const
{
    return m_view->Page();
}

// Takes a 0-based index and pulls it into range, so the commands may pass CurrentPage() - 1 or + 1
// unchecked: with 5 pages, -1 becomes 0 and 7 becomes 4. An empty report returns first, because
// std::clamp needs an upper bound not below the lower one.
void TPreviewDialog::SetCurrentPage(int page)
{
    if (m_report.PageCount() == 0) {
        return;
    }
    page = std::clamp(page, 0, m_report.PageCount() - 1);
    m_view->SetPage(page);
    ApplyZoom(); // pages of one report may differ in size
    // Starts the new page at its top instead of at the offset the previous page was scrolled to.
    m_scroll->verticalScrollBar()->setValue(0);
    UpdateActions();
}

void TPreviewDialog::SetZoom(Zoom zoom)
{
    m_zoom = zoom;
    (zoom == Zoom::FitWidth  ? FitWidthAction
     : zoom == Zoom::FitPage ? FitPageAction
                             : ActualSizeAction)
        ->setChecked(true);
    ApplyZoom();
}

double TPreviewDialog::PixelsPerMm() const
{
    return m_view->PixelsPerMm();
}

QString TPreviewDialog::PageCaption() const
{
    return m_pageLabel->text();
}

QString TPreviewDialog::WarningsText() const
{
    return m_warnings->text();
}

// Sets the view's scale in pixels per millimetre from m_zoom, the viewport and the current page.
// It has to run again whenever one of these changes. Without pages an A4 size stands in, so the
// divisions below still have a page to work with.
void TPreviewDialog::ApplyZoom()
{
    const QSizeF mm = m_report.PageCount() > 0 ? m_report.pages.at(CurrentPage()).size : QSizeF(210, 297);
    const QSize area = m_scroll->viewport()->size() - QSize(2 * TPageView::Border, 2 * TPageView::Border);
    // An inch is 25.4 mm, so a screen of 96 logical dpi gives about 3.78 pixels per millimetre.
    const double actual = logicalDpiX() / 25.4;
    double ppm = actual;
    if (m_zoom == Zoom::FitWidth) {
        // Leave room for the vertical scroll bar the fitted page will need, unless it is there already,
        // and for the pixel the view rounds its width up by (else a horizontal bar appears for it).
        ppm = (area.width() - 1
               - (m_scroll->verticalScrollBar()->isVisible() ? 0 : m_scroll->verticalScrollBar()->sizeHint().width()))
              / mm.width();
    } else if (m_zoom == Zoom::FitPage) {
        // The tighter direction decides: 800 x 600 pixels for A4 allow 3.81 across but 2.02 down,
        // so 2.02 is used.
        ppm = std::min(area.width() / mm.width(), area.height() / mm.height());
    }
    // A viewport that is tiny or not laid out yet can make the fitted scale zero or negative; the
    // floor keeps it positive.
    m_view->SetPixelsPerMm(std::max(0.5, ppm));
}

// Brings the caption and the enabled commands in line with the current page, so it must follow
// each page change. The index counts from 0 and the caption from 1: index 2 of 5 reads as page 3
// of 5.
void TPreviewDialog::UpdateActions()
{
    const int count = m_report.PageCount();
    const int page = CurrentPage();
    m_pageLabel->setText(count == 0 ? QStringLiteral("Нет страниц")
                                    : QStringLiteral("Страница %1 из %2").arg(page + 1).arg(count));
    FirstPageAction->setEnabled(page > 0);
    PriorPageAction->setEnabled(page > 0);
    NextPageAction->setEnabled(page + 1 < count);
    LastPageAction->setEnabled(page + 1 < count);
    PrintAction->setEnabled(count > 0);
    SavePdfAction->setEnabled(count > 0);
}

void TPreviewDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ApplyZoom();
}

// Lets EReportError through to the caller; SavePdfActionExecute is the one that shows it to the
// user.
void TPreviewDialog::SavePdf(const QString &path)
{
    TPagePainter::ExportPdf(m_report, path, m_title);
}

void TPreviewDialog::PrintActionExecute()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    dialog.setMinMax(1, m_report.PageCount());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const bool range = printer.printRange() == QPrinter::PageRange;
    try {
        // Page numbers count from 1 here, as in the dialog; both are 0 unless the user picked a
        // range.
        TPagePainter::Print(m_report, printer, range ? printer.fromPage() : 0, range ? printer.toPage() : 0);
    } catch (const EReportError &e) {
        QMessageBox::critical(this, QStringLiteral("Печать"), e.Message());
    }
}

QAction *TPreviewDialog::AddSaveAction(const QString &text, const std::function<void()> &handler)
{
    auto *a = new QAction(text, this);
    a->setObjectName(QStringLiteral("SaveTableAction"));
    // Inserts before whatever follows the PDF button, so a second added button lands to the left
    // of the first. If nothing followed, value() would give null and the action would go to the
    // end.
    m_toolbar->insertAction(m_toolbar->actions().value(m_toolbar->actions().indexOf(SavePdfAction) + 1), a);
    // The lambda keeps its own copy of the handler, so the caller's object may go away. No
    // exception is caught around the call, so the handler has to deal with its own errors.
    connect(a, &QAction::triggered, this, [handler] { handler(); });
    return a;
}

void TPreviewDialog::SavePdfActionExecute()
{
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Сохранить в PDF"),
                                     m_title.isEmpty() ? QStringLiteral("Отчёт.pdf") : m_title + QStringLiteral(".pdf"),
                                     QStringLiteral("Документы PDF (*.pdf)"));
    // An empty path means the user cancelled.
    if (path.isEmpty()) {
        return;
    }
    // A name typed as "list" becomes "list.pdf", while "LIST.PDF" stays as typed.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        path += QStringLiteral(".pdf");
    }
    try {
        SavePdf(path);
    } catch (const EReportError &e) {
        QMessageBox::critical(this, QStringLiteral("Сохранение в PDF"), e.Message());
    }
}

} // namespace report
