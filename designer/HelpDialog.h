#pragma once

#include <QDialog>

class QTextBrowser;

namespace formvane {

// F1: the designer's keys and mouse gestures, then the template format's own description.
class THelpDialog : public QDialog {
    Q_OBJECT
public:
    explicit THelpDialog(QWidget *parent = nullptr);
    static QString Markdown();
    QTextBrowser *Browser() const { return m_browser; }

private:
    QTextBrowser *m_browser = nullptr;
};

} // namespace formvane
