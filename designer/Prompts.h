#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

namespace formvane {

// Every question, message and file chooser of Formvane goes through here, so tests can answer
// them: a prepared answer is taken by the next call instead of showing a window, and the texts
// of the answered boxes are kept for assertions. An empty prepared file name plays Cancel.
class TPrompts {
public:
    static constexpr const char *Caption = "Formvane";

    // Save / Discard / Cancel.
    static QMessageBox::StandardButton AskToSave(QWidget *parent, const QString &text);
    static void Error(QWidget *parent, const QString &text);
    // A box of its own caption (the command it belongs to) with one "OK".
    static void Tell(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text);
    static QString OpenFileName(QWidget *parent, const QString &initial);
    static QString SaveFileName(QWidget *parent, const QString &initial);
    static QString TemplateFilter();

    static void SetNextAnswer(QMessageBox::StandardButton button);
    static void SetNextFileName(const QString &fileName);
    static QStringList &ShownTexts();
    static void Clear();
};

} // namespace formvane
