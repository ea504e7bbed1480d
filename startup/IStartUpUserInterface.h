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
    // The same dialog when it may also name a server: a password typed there comes back beside the
    // connection text (never inside it), with whether to remember it.
    virtual bool ExecuteConnectionDialog(QString &target, QString &password, bool &remember)
    {
        password.clear();
        remember = false;
        return ExecuteConnectionDialog(target);
    }
    // "Пароль для подключения к серверу": true and the password when given.
    virtual bool AskPassword(const QString &target, QString &password, bool &remember)
    {
        (void)target;
        (void)password;
        (void)remember;
        return false;
    }
};

} // namespace quorvan
