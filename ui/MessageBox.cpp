/*
 * Puts message boxes on screen through one function, Show, which the other helpers call with a
 * fixed icon and set of buttons. An answer left by setNextAnswer makes Show return it without
 * opening a window and log the call's text in shownTexts. Such an answer serves one call, since
 * Show puts s_nextAnswer back to NoButton before it returns.
 */
#include "MessageBox.h"

namespace quorvan {

QMessageBox::StandardButton MessageBox::s_nextAnswer = QMessageBox::NoButton;

QMessageBox::StandardButton MessageBox::Show(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                             const QString &text, QMessageBox::StandardButtons buttons)
{
    // The texts come with Windows line ends; a lone CR would show as a box glyph.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (s_nextAnswer != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = s_nextAnswer;
        s_nextAnswer = QMessageBox::NoButton;
        shownTexts().append(text);
        return answer;
    }
    QMessageBox box(icon, caption, shown, buttons, parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool MessageBox::Question(QWidget *parent, const QString &caption, const QString &text)
{
    // Anything but Yes counts as a refusal.
    return Show(parent, QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void MessageBox::Error(QWidget *parent, const QString &caption, const QString &text)
{
    // The result is dropped, yet the call still uses up a waiting answer.
    Show(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

void MessageBox::Information(QWidget *parent, const QString &caption, const QString &text)
{
    Show(parent, QMessageBox::Information, caption, text, QMessageBox::Ok);
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton button)
{
    s_nextAnswer = button;
}

QStringList &MessageBox::shownTexts()
{
    static QStringList texts;
    return texts;
}

} // namespace quorvan
