#pragma once

#include "UserService.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTableWidget;

namespace quorvan {

class TUserService;

// One user as the users' list edits him: a new user (everything), a stored one (name, role,
// whether he may sign in) or a new password alone.
class TUserEditForm : public QDialog {
    Q_OBJECT
public:
    enum class TMode { Add, Edit, Password };
    TUserEditForm(TMode mode, const TUserRecord &user, QWidget *parent = nullptr);
    // Shows the form until save takes what was typed (it throws the reason it does not).
    bool Execute(const std::function<void(const TUserEditForm &)> &save);
    QString Login() const;
    QString FullName() const;
    TRole Role() const;
    bool Active() const;
    QString Password() const;

    QLineEdit *LoginEdit, *FullNameEdit, *PasswordEdit, *RepeatEdit;
    QComboBox *RoleCombo;
    QCheckBox *ActiveCheck;
    QLabel *ErrorsInfoLabel;
    QAction *OkAction, *CancelAction;

private:
    TMode m_mode;
    std::function<void(const TUserEditForm &)> m_save;
};

// "Пользователи": the database's users with their roles; adding, changing and new passwords go
// through the users' service, which checks the rights and keeps the journal.
class TUsersForm : public QDialog {
    Q_OBJECT
public:
    TUsersForm(TUserService &users, QWidget *parent = nullptr);
    void Execute();

    QTableWidget *UsersTable;
    QAction *AddUserAction, *EditUserAction, *PasswordAction, *CloseAction;

private:
    void reload();
    const TUserRecord *selected() const;
    TUserService &m_users;
    QList<TUserRecord> m_list;
};

} // namespace quorvan
