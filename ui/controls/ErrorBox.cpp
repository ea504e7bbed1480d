/*
 * Turns exceptions thrown by user commands into error boxes of one style: RunGuarded catches them
 * and ShowErrorBox displays the text as punctuated by ErrorBoxText.
 */
#include "ErrorBox.h"

#include "Exceptions.h"
#include "MessageBox.h"

#include <exception>

namespace quorvan {

QString ErrorBoxText(const QString &message)
{
    // The empty test must come first, as back() needs a character; an empty message becomes ".".
    if (message.isEmpty() || message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    MessageBox::Error(parent, QStringLiteral("Кворван"), ErrorBoxText(message));
}

void RunGuarded(QWidget *parent, const std::function<void()> &command)
{
    try {
        command();
    } catch (const EAbort &) {
        // The user cancelled; nothing to report.
    } catch (const Exception &e) {
        ShowErrorBox(parent, e.message());
    } catch (const std::exception &e) {
        ShowErrorBox(parent, QString::fromUtf8(e.what()));
    }
}

} // namespace quorvan
