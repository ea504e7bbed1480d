#pragma once

#include <QString>

namespace quorvan {

// Everything the start-up sequence shows the user. The texts arrive exactly as they should read,
// with "\r\n" line breaks; the implementation in ui/ shows them as message boxes and the
// connection dialog, tests replace it with a script.
class IStartUpUserInterface {
public:
    virtual ~IStartUpUserInterface() = default;
    // A Yes/No question with the exclamation icon; true when Yes was chosen.
    virtual bool AskQuestion(const QString &text, const QString &caption) = 0;
    // An error box with the error icon and an OK button.
    virtual void ShowError(const QString &text, const QString &caption) = 0;
    // The connection dialog "Подключение к БД"; true and the chosen path when closed with OK.
    virtual bool ExecuteConnectionDialog(QString &fileName) = 0;
};

} // namespace quorvan
