#pragma once

#include <functional>

namespace report {
class TReportTemplate;
}

#include <QPointer>
#include <QWidget>

class QAction;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace formvane {

class TDesignerWindow;

// Formvane's main window: pick a template file and open the designer on it.
class TLauncherWindow : public QWidget {
    Q_OBJECT
public:
    explicit TLauncherWindow(QWidget *parent = nullptr);

    // The chosen template: what the text box holds (picked with "..." or typed in).
    QString ChosenTemplate() const;
    // The designer opened by the last DesignAction, while it is open.
    TDesignerWindow *Designer() const;
    // Handed to every designer window opened from here (see TDesignerWindow::setDataPreview).
    void SetDataPreview(std::function<void(const report::TReportTemplate &, const QString &, QWidget *)> preview)
    {
        m_dataPreview = std::move(preview);
    }

    QLineEdit *ReportEdit = nullptr;
    QAction *OpenReportAction = nullptr;
    QAction *DesignAction = nullptr;

private:
    void OpenReportActionExecute();
    void DesignActionExecute();

    QPointer<TDesignerWindow> m_designer;
    std::function<void(const report::TReportTemplate &, const QString &, QWidget *)> m_dataPreview;
};

} // namespace formvane
