#pragma once

#include <QDialog>
#include <QObject>

class QTextBrowser;

namespace quorvan {

// "Справка": the clerk's guide, one section per task. It stays open beside the program's windows
// and is opened at the section of the window where F1 was pressed.
class THelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit THelpWindow(QWidget *parent = nullptr);
    // The guide shown at the section (an anchor of the guide; empty: the start). Over a dialog
    // that holds the program modal the guide belongs to that dialog, so it can be read and
    // scrolled while the dialog waits; otherwise there is one guide for the program.
    static THelpWindow *ShowSection(const QString &section, QWidget *modalDialog = nullptr);
    // The section of the guide that tells about a window, by the window's object name.
    static QString SectionFor(const QWidget *window);
    QString CurrentSection() const { return m_section; }
    QTextBrowser *Browser() const { return m_browser; }
    // The guide as shown: the same text the tests read.
    static QString GuideHtml();

private:
    void showSection(const QString &section);
    QTextBrowser *m_browser;
    QString m_section;
};

// Installed on the application: F1 in any window opens the guide at that window's section.
class THelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace quorvan
