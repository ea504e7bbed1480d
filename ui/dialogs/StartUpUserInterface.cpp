#include "StartUpUserInterface.h"

#include "ConnectionDialog.h"
#include "MessageBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvan {

bool TStartUpUserInterface::AskQuestion(const QString &text, const QString &caption)
{
    return MessageBox::Question(m_parent, caption, text);
}

void TStartUpUserInterface::ShowError(const QString &text, const QString &caption)
{
    MessageBox::Error(m_parent, caption, text);
}

bool TStartUpUserInterface::ExecuteConnectionDialog(QString &target, QString &password, bool &remember)
{
    TConnectionDialog dialog(m_parent);
    if (!dialog.Execute()) {
        return false;
    }
    target = dialog.GetFileName();
    password = dialog.GetPassword();
    remember = dialog.RememberPassword();
    return true;
}

bool TStartUpUserInterface::AskPassword(const QString &target, QString &password, bool &remember)
{
    QDialog dialog(m_parent);
    dialog.setWindowTitle(QStringLiteral("Пароль для подключения к серверу"));
    auto *layout = new QFormLayout(&dialog);
    auto *where = new QLabel(target, &dialog);
    where->setWordWrap(true);
    layout->addRow(where);
    auto *edit = new QLineEdit(&dialog);
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(QStringLiteral("Пароль"));
    layout->addRow(QStringLiteral("Пароль:"), edit);
    auto *rememberBox = new QCheckBox(QStringLiteral("Запомнить пароль"), &dialog);
    rememberBox->setAccessibleName(rememberBox->text());
    layout->addRow(rememberBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    password = edit->text();
    remember = rememberBox->isChecked();
    return true;
}

bool TStartUpUserInterface::ExecuteConnectionDialog(QString &fileName)
{
    TConnectionDialog dialog(m_parent);
    if (!dialog.Execute()) {
        return false;
    }
    fileName = dialog.GetFileName();
    return true;
}

} // namespace quorvan
