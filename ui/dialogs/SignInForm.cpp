#include "SignInForm.h"

#include "FormParts.h"

#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

TSignInForm::TSignInForm(const QString &database, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SignInForm"));
    setWindowTitle(QStringLiteral("Вход в программу"));
    std::tie(OkAction, CancelAction) = OkCancelActions(this, QStringLiteral("Войти"), [this] {
        const QString problem = m_attempt ? m_attempt(LoginEdit->text(), PasswordEdit->text()) : QString();
        // The password is not kept in the window a moment longer than it is needed.
        PasswordEdit->clear();
        if (problem.isEmpty()) {
            accept();
            return;
        }
        ErrorsInfoLabel->setText(problem);
        PasswordEdit->setFocus();
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Введите имя пользователя и пароль."), this));
    layout->addWidget(GreyNote(QStringLiteral("База данных: %1").arg(QDir::toNativeSeparators(database)), this));
    auto *grid = new QGridLayout;
    LoginEdit = new QLineEdit(this);
    LoginEdit->setObjectName(QStringLiteral("LoginEdit"));
    LoginEdit->setMaxLength(64);
    PasswordEdit = new QLineEdit(this);
    PasswordEdit->setObjectName(QStringLiteral("PasswordEdit"));
    PasswordEdit->setEchoMode(QLineEdit::Password);
    PasswordEdit->setMaxLength(255);
    grid->addWidget(RowLabel(QStringLiteral("Имя пользователя:"), LoginEdit, this), 0, 0);
    grid->addWidget(LoginEdit, 0, 1);
    grid->addWidget(RowLabel(QStringLiteral("Пароль:"), PasswordEdit, this), 1, 0);
    grid->addWidget(PasswordEdit, 1, 1);
    layout->addLayout(grid);
    ErrorsInfoLabel = AddDialogFoot(layout, this, {OkAction, CancelAction}).ErrorLine;
    resize(440, sizeHint().height());
}

bool TSignInForm::Execute(const TAttempt &attempt)
{
    m_attempt = attempt;
    CentreOverParent(this);
    LoginEdit->setFocus();
    return exec() == QDialog::Accepted;
}

} // namespace quorvan
