#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quorvan {

// The application's error box: caption "Кворван", error icon, OK. A full stop is added unless
// the text already ends in "." or in a character that sorts before it (a blank, "!").
QString ErrorBoxText(const QString &message);
void ShowErrorBox(QWidget *parent, const QString &message);
// Runs a user command; an error ends the command and is shown, a silent cancellation is not.
void RunGuarded(QWidget *parent, const std::function<void()> &command);

} // namespace quorvan
