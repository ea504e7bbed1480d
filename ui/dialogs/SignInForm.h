#pragma once

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QLineEdit;

namespace quorvan {

// "Вход в программу": a login and a password, tried until they are taken or the user gives up.
class TSignInForm : public QDialog {
    Q_OBJECT
public:
    using TAttempt = std::function<QString(const QString &login, const QString &password)>;
    TSignInForm(const QString &database, QWidget *parent = nullptr);
    // True once attempt took the login and password (it returns why it does not take them).
    bool Execute(const TAttempt &attempt);

    QLineEdit *LoginEdit, *PasswordEdit;
    QLabel *ErrorsInfoLabel;
    QAction *OkAction, *CancelAction;

private:
    TAttempt m_attempt;
};

} // namespace quorvan
