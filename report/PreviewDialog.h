#pragma once

#include "PreparedReport.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;

namespace report {

class TPageView;

// The modal preview of a prepared report: page navigation, zoom, printing and PDF export.
class TPreviewDialog : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { FitWidth, FitPage, Actual };

    TPreviewDialog(const TPreparedReport &report, const QString &title, QWidget *parent = nullptr);

    const TPreparedReport &Report() const { return m_report; }
    int CurrentPage() const; // 0-based
    void SetCurrentPage(int page);
    Zoom ZoomMode() const { return m_zoom; }
    void SetZoom(Zoom zoom);
    double PixelsPerMm() const;
    QString PageCaption() const;
    // What the report could not print as its template says (a picture left out, a font stood in
    // for), shown under the pages; empty when all went as written.
    QString WarningsText() const;

    // Throws EReportError when the file cannot be written.
    void SavePdf(const QString &path);
    // Another way of saving the report the host program offers (its data for a spreadsheet): a
    // button beside the PDF one.
    QAction *AddSaveAction(const QString &text, const std::function<void()> &handler);

    QAction *FirstPageAction = nullptr;
    QAction *PriorPageAction = nullptr;
    QAction *NextPageAction = nullptr;
    QAction *LastPageAction = nullptr;
    QAction *FitWidthAction = nullptr;
    QAction *FitPageAction = nullptr;
    QAction *ActualSizeAction = nullptr;
    QAction *PrintAction = nullptr;
    QAction *SavePdfAction = nullptr;
    QAction *CloseAction = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void PrintActionExecute();
    void SavePdfActionExecute();
    void ApplyZoom();
    void UpdateActions();

    const TPreparedReport &m_report;
    QString m_title;
    Zoom m_zoom = Zoom::FitWidth;
    QScrollArea *m_scroll = nullptr;
    QToolBar *m_toolbar = nullptr;
    TPageView *m_view = nullptr;
    QLabel *m_pageLabel = nullptr;
    QLabel *m_warnings = nullptr;
};

} // namespace report
