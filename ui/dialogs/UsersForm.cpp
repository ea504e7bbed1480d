#include "UsersForm.h"

#include "Exceptions.h"
#include "FormParts.h"
#include "UserService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

TUserEditForm::TUserEditForm(TMode mode, const TUserRecord &user, QWidget *parent) : QDialog(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("UserEditForm"));
    setWindowTitle(mode == TMode::Add        ? QStringLiteral("Новый пользователь")
                   : mode == TMode::Password ? QStringLiteral("Новый пароль: %1").arg(user.Login)
                                             : QStringLiteral("Пользователь %1").arg(user.Login));
    std::tie(OkAction, CancelAction) = OkCancelActions(this, QStringLiteral("OK"), [this] {
        if (m_mode != TMode::Edit && PasswordEdit->text() != RepeatEdit->text()) {
            ErrorsInfoLabel->setText(QStringLiteral("Пароли не совпадают."));
            return;
        }
        try {
            m_save(*this);
            accept();
        } catch (const Exception &e) {
            ErrorsInfoLabel->setText(e.message());
        }
    });
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString &caption, QWidget *box) {
        grid->addWidget(RowLabel(caption, box, this), row, 0);
        grid->addWidget(box, row++, 1);
        box->setVisible(true);
    };
    LoginEdit = new QLineEdit(user.Login, this);
    LoginEdit->setObjectName(QStringLiteral("LoginEdit"));
    LoginEdit->setMaxLength(64);
    LoginEdit->setReadOnly(mode != TMode::Add);
    FullNameEdit = new QLineEdit(user.FullName, this);
    FullNameEdit->setObjectName(QStringLiteral("FullNameEdit"));
    FullNameEdit->setMaxLength(255);
    RoleCombo = new QComboBox(this);
    RoleCombo->setObjectName(QStringLiteral("RoleCombo"));
    for (TRole role : {TRole::Cashier, TRole::Manager, TRole::Admin}) {
        RoleCombo->addItem(RoleCaption(role), int(role));
    }
    RoleCombo->setCurrentIndex(int(user.Role));
    ActiveCheck = new QCheckBox(QStringLiteral("Может входить в программу"), this);
    ActiveCheck->setObjectName(QStringLiteral("ActiveCheck"));
    ActiveCheck->setChecked(user.Active);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    RepeatEdit = new QLineEdit(this);
    RepeatEdit->setObjectName(QStringLiteral("RepeatEdit"));
    RepeatEdit->setEchoMode(QLineEdit::Password);
    addRow(QStringLiteral("Имя для входа:"), LoginEdit);
    if (mode != TMode::Password) {
        addRow(QStringLiteral("Полное имя:"), FullNameEdit);
        addRow(QStringLiteral("Роль:"), RoleCombo);
    } else {
        FullNameEdit->hide();
        RoleCombo->hide();
    }
    if (mode == TMode::Edit) {
        grid->addWidget(ActiveCheck, row++, 1);
        PasswordEdit->hide();
        RepeatEdit->hide();
    } else {
        ActiveCheck->hide();
        addRow(QStringLiteral("Пароль:"), PasswordEdit);
        addRow(QStringLiteral("Пароль ещё раз:"), RepeatEdit);
    }
    layout->addLayout(grid);
    if (mode != TMode::Edit) {
        layout->addWidget(GreyNote(QStringLiteral("Не короче %1 знаков. Пароль хранится только в виде свёртки "
                                                  "(Argon2id) и нигде не показывается.")
                                       .arg(TUserService::MinPasswordLength),
                                   this));
    }
    if (mode != TMode::Password) {
        layout->addWidget(GreyNote(QStringLiteral("Полное имя печатается кассиром в квитанциях."), this));
    }
    ErrorsInfoLabel = AddDialogFoot(layout, this, {OkAction, CancelAction}).ErrorLine;
    resize(460, sizeHint().height());
}

bool TUserEditForm::Execute(const std::function<void(const TUserEditForm &)> &save)
{
    m_save = save;
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

QString TUserEditForm::Login() const
{
    return LoginEdit->text();
}

QString TUserEditForm::FullName() const
{
    return FullNameEdit->text();
}

TRole TUserEditForm::Role() const
{
    return TRole(RoleCombo->currentData().toInt());
}

bool TUserEditForm::Active() const
{
    return ActiveCheck->isChecked();
}

QString TUserEditForm::Password() const
{
    return PasswordEdit->text();
}

TUsersForm::TUsersForm(TUserService &users, QWidget *parent) : QDialog(parent), m_users(users)
{
    setObjectName(QStringLiteral("UsersForm"));
    setWindowTitle(QStringLiteral("Пользователи"));
    AddUserAction = DialogAction(this, "AddUserAction", QStringLiteral("Добавить..."), QKeySequence(Qt::Key_Insert));
    EditUserAction = DialogAction(this, "EditUserAction", QStringLiteral("Изменить..."), QKeySequence(Qt::Key_F2));
    PasswordAction = DialogAction(this, "PasswordAction", QStringLiteral("Сменить пароль..."), QKeySequence());
    CloseAction = DialogAction(this, "CloseAction", QStringLiteral("Закрыть"), QKeySequence(Qt::Key_Escape));
    connect(CloseAction, &QAction::triggered, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    QLabel *rolesNote = GreyNote(QStringLiteral("Кассир принимает платежи и печатает отчёты; менеджер также заводит "
                                                "заёмщиков и кредиты, даёт отсрочки и меняет условия пеней; "
                                                "администратор также удаляет, отменяет платежи, списывает пени, "
                                                "ведёт пользователей, реквизиты и восстанавливает копии."),
                                 this);
    rolesNote->setWordWrap(true);
    layout->addWidget(rolesNote);
    UsersTable = new QTableWidget(0, 5, this);
    UsersTable->setObjectName(QStringLiteral("UsersTable"));
    UsersTable->setAccessibleName(QStringLiteral("Пользователи"));
    UsersTable->setHorizontalHeaderLabels({QStringLiteral("Имя для входа"), QStringLiteral("Полное имя"),
                                           QStringLiteral("Роль"), QStringLiteral("Может входить"),
                                           QStringLiteral("Последний вход")});
    UsersTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    UsersTable->setSelectionMode(QAbstractItemView::SingleSelection);
    UsersTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UsersTable->verticalHeader()->hide();
    UsersTable->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(UsersTable, 1);
    auto *buttons = new QHBoxLayout;
    for (QAction *a : {AddUserAction, EditUserAction, PasswordAction}) {
        buttons->addWidget(ActionButton(a, this));
    }
    buttons->addStretch();
    buttons->addWidget(ActionButton(CloseAction, this));
    layout->addLayout(buttons);

    const auto run = [this](TUserEditForm::TMode mode, const TUserRecord &user,
                            const std::function<void(const TUserEditForm &)> &save) {
        TUserEditForm form(mode, user, this);
        if (form.Execute(save)) {
            reload();
        }
    };
    connect(AddUserAction, &QAction::triggered, this, [this, run] {
        TUserRecord fresh;
        // The first user of a database must be an administrator.
        fresh.Role = m_list.isEmpty() ? TRole::Admin : TRole::Cashier;
        run(TUserEditForm::TMode::Add, fresh,
            [this](const TUserEditForm &f) { m_users.AddUser(f.Login(), f.FullName(), f.Role(), f.Password()); });
    });
    connect(EditUserAction, &QAction::triggered, this, [this, run] {
        if (const TUserRecord *user = selected()) {
            run(TUserEditForm::TMode::Edit, *user,
                [this](const TUserEditForm &f) { m_users.UpdateUser(f.Login(), f.FullName(), f.Role(), f.Active()); });
        }
    });
    connect(PasswordAction, &QAction::triggered, this, [this, run] {
        if (const TUserRecord *user = selected()) {
            run(TUserEditForm::TMode::Password, *user,
                [this](const TUserEditForm &f) { m_users.SetPassword(f.Login(), f.Password()); });
        }
    });
    connect(UsersTable, &QTableWidget::itemSelectionChanged, this, [this] {
        EditUserAction->setEnabled(selected() != nullptr);
        PasswordAction->setEnabled(selected() != nullptr);
    });
    connect(UsersTable, &QTableWidget::cellDoubleClicked, EditUserAction, &QAction::trigger);
    reload();
    resize(760, 360);
}

const TUserRecord *TUsersForm::selected() const
{
    const int row = UsersTable->currentRow();
    return row >= 0 && row < m_list.size() && UsersTable->selectionModel()->hasSelection() ? &m_list.at(row) : nullptr;
}

void TUsersForm::reload()
{
    m_list = m_users.Users();
    UsersTable->setRowCount(int(m_list.size()));
    for (int row = 0; row < m_list.size(); ++row) {
        const TUserRecord &user = m_list.at(row);
        const QStringList cells{user.Login, user.FullName, RoleCaption(user.Role),
                                user.Active ? QStringLiteral("да") : QStringLiteral("нет"),
                                user.LastSignIn == 0
                                    ? QString()
                                    : QLocale().toString(DateTimeToQDateTime(user.LastSignIn), QLocale::ShortFormat)};
        for (int column = 0; column < cells.size(); ++column) {
            UsersTable->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        }
    }
    UsersTable->resizeColumnToContents(0);
    UsersTable->resizeColumnToContents(2);
    UsersTable->resizeColumnToContents(4);
    EditUserAction->setEnabled(selected() != nullptr);
    PasswordAction->setEnabled(selected() != nullptr);
}

void TUsersForm::Execute()
{
    CentreOverParent(this);
    exec();
}

} // namespace quorvan
