/*
 * Makes the user retype a random four-digit code before a risky step goes on. newCode() draws the
 * code, empties the field and disables OK; typing the same digits enables it again. Each show
 * event draws anew, so a code from an earlier showing no longer fits. The caller may set the
 * warning with SetAlertText() before Execute().
 */
#include "SafeDeleteForm.h"

#include "FormParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

TSafeDeleteForm::TSafeDeleteForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SafeDeleteForm"));
    setWindowTitle(QStringLiteral("Безопасное продолжение"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    std::tie(OkAction, CancelAction) = OkCancelActions(this, QStringLiteral("OK"), [this] {
        // OK compares the code itself and does not rely on the button's enabled state. CodeEdit is
        // created further down, which works because this runs only when the action is triggered.
        if (CodeEdit->text() == m_code) {
            accept();
        }
    });

    auto *layout = new QVBoxLayout(this);
    AlertLabel = new QLabel(QStringLiteral("Продолжить?"), this);
    AlertLabel->setObjectName(QStringLiteral("AlertLabel"));
    AlertLabel->setStyleSheet(QStringLiteral("color: red"));
    layout->addWidget(AlertLabel);
    CodeLabel = new QLabel(this);
    CodeLabel->setObjectName(QStringLiteral("CodeLabel"));
    layout->addWidget(CodeLabel);
    CodeEdit = new QLineEdit(this);
    CodeEdit->setObjectName(QStringLiteral("CodeEdit"));
    CodeEdit->setMaxLength(4);
    CodeEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), CodeEdit));
    CodeEdit->setMaximumWidth(80);
    CodeLabel->setBuddy(CodeEdit);
    layout->addWidget(CodeEdit);
    connect(CodeEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { OkAction->setEnabled(text == m_code); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ActionButton(OkAction, this));
    buttons->addWidget(ActionButton(CancelAction, this));
    layout->addLayout(buttons);
    newCode();
}

void TSafeDeleteForm::SetAlertText(const QString &text)
{
    AlertLabel->setText(text);
}

void TSafeDeleteForm::newCode()
{
    m_code.clear();
    for (int i = 0; i < 4; ++i) {
        // The code is built as text, so leading zeros count: draws of 0, 4, 0 and 7 give "0407",
        // and typing "407" does not match.
        m_code.append(QChar(u'0' + m_random.bounded(10)));
    }
    CodeEdit->clear();
    // Clearing a field that is already empty sends no textChanged, so OK is disabled explicitly as
    // well.
    OkAction->setEnabled(false);
    const QString prompt = tr("Чтобы продолжить, введите код: «%1»:").arg(m_code);
    CodeLabel->setText(prompt);
    CodeEdit->setAccessibleName(prompt);
}

void TSafeDeleteForm::showEvent(QShowEvent *event)
{
    // The new code is in place before the base class handles the event.
    newCode();
    QDialog::showEvent(event);
}

bool TSafeDeleteForm::Execute()
{
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

} // namespace quorvan
