/*
 * Lets the user type or browse for a template path and opens one designer window on it. The text
 * box is the single holder of the choice: the file chooser writes to it, the design action reads
 * it, and a closing designer writes its last file back. A guarded pointer to the open designer
 * decides whether the action creates a window or brings the existing one forward.
 */
#include "LauncherWindow.h"

#include "DesignerWindow.h"
#include "EReportError.h"
#include "Prompts.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace formvane {

// Both buttons work through the two actions, so triggering an action from code takes the same path
// as a click.
TLauncherWindow::TLauncherWindow(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Редактирование отчётов"));
    auto *label = new QLabel(QStringLiteral("&Отчет:"), this);
    ReportEdit = new QLineEdit(this);
    ReportEdit->setObjectName(QStringLiteral("ReportEdit"));
    ReportEdit->setAccessibleName(QStringLiteral("Отчет:"));
    label->setBuddy(ReportEdit);

    OpenReportAction = new QAction(QStringLiteral("..."), this);
    OpenReportAction->setObjectName(QStringLiteral("OpenReportAction"));
    OpenReportAction->setIconText(QStringLiteral("...")); // a button would drop an ellipsis taken from the text
    OpenReportAction->setToolTip(QStringLiteral("Выбрать файл отчёта"));
    auto *openButton = new QToolButton(this);
    openButton->setDefaultAction(OpenReportAction);
    openButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    openButton->setAccessibleName(QStringLiteral("Выбрать файл отчёта"));

    DesignAction = new QAction(QStringLiteral("Редактировать"), this);
    DesignAction->setObjectName(QStringLiteral("DesignAction"));
    auto *designButton = new QPushButton(DesignAction->text(), this);
    designButton->setAccessibleName(DesignAction->text());
    designButton->setDefault(true);
    connect(designButton, &QPushButton::clicked, DesignAction, &QAction::trigger);

    auto *grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0, 1, 2);
    grid->addWidget(ReportEdit, 1, 0);
    grid->addWidget(openButton, 1, 1);
    grid->addWidget(designButton, 2, 0, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);

    connect(OpenReportAction, &QAction::triggered, this, &TLauncherWindow::OpenReportActionExecute);
    connect(DesignAction, &QAction::triggered, this, &TLauncherWindow::DesignActionExecute);

    resize(457, 121);
    // Moves the window so that its middle falls on the middle of the usable screen area. With that
    // centre at (959, 519) and a 457 by 121 window, whose own centre is (228, 60), the top-left
    // corner goes to (731, 459).
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// The guarded pointer turns null when the window is destroyed, so callers must be ready for null.
TDesignerWindow *TLauncherWindow::Designer() const
{
    return m_designer;
}

QString TLauncherWindow::ChosenTemplate() const
{
    return ReportEdit->text().trimmed();
}

// An empty name means the chooser was cancelled, and the earlier choice then stays in the box.
void TLauncherWindow::OpenReportActionExecute()
{
    const QString name = TPrompts::OpenFileName(this, ChosenTemplate());
    if (!name.isEmpty()) {
        ReportEdit->setText(QDir::toNativeSeparators(name));
    }
}

// An empty path starts a new report, a non-empty one is loaded. The window is shown after that has
// succeeded, so a template that fails to load gives a message and no designer.
void TLauncherWindow::DesignActionExecute()
{
    if (m_designer) {
        m_designer->raise();
        m_designer->activateWindow();
        return;
    }
    // The smart pointer owns the window until loading has succeeded; the early return on an error
    // destroys it and leaves m_designer null, so the next attempt starts afresh.
    auto designer = std::make_unique<TDesignerWindow>();
    const QString path = ChosenTemplate();
    try {
        if (path.isEmpty()) {
            designer->Document().NewReport();
        } else {
            designer->Document().Load(path);
        }
    } catch (const report::EReportError &e) {
        TPrompts::Error(this, e.Message());
        return;
    }
    if (m_dataPreview) {
        designer->SetDataPreview(m_dataPreview);
    }
    // From here nobody holds the window by an owning pointer: WA_DeleteOnClose makes closing it
    // delete it, which also clears m_designer and lets the action create another.
    m_designer = designer.release();
    m_designer->setAttribute(Qt::WA_DeleteOnClose);
    m_designer->setWindowModality(Qt::ApplicationModal);
    // A file opened or saved under another name inside the designer becomes the choice here.
    connect(m_designer, &TDesignerWindow::Closed, this, [this](const QString &lastFile) {
        if (!lastFile.isEmpty()) {
            ReportEdit->setText(QDir::toNativeSeparators(lastFile));
        }
    });
    m_designer->show();
}

} // namespace formvane
