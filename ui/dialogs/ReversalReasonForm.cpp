/*
 * Asks for the reason for undoing a payment and holds OK back until there is one. The caller runs
 * Execute() and, when it returns true, reads the text with Reason(). The button's state and
 * Reason() both use the trimmed text, so they agree on what counts as empty.
 */
#include "ReversalReasonForm.h"

#include "FormParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

TReversalReasonForm::TReversalReasonForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ReversalReasonForm"));
    setWindowTitle(QStringLiteral("Отмена платежа"));
    std::tie(OkAction, CancelAction) = OkCancelActions(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Укажите причину отмены платежа."), this));
    layout->addWidget(GreyNote(QStringLiteral("Причина сохранится в журнале отменённых платежей."), this));
    ReasonEdit = new QLineEdit(this);
    ReasonEdit->setObjectName(QStringLiteral("ReasonEdit"));
    ReasonEdit->setMaxLength(255);
    layout->addWidget(RowLabel(QStringLiteral("Причина:"), ReasonEdit, this));
    layout->addWidget(ReasonEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ActionButton(OkAction, this));
    buttons->addWidget(ActionButton(CancelAction, this));
    layout->addLayout(buttons);
    // The field starts empty and textChanged has not fired yet, so OK has to be switched off by
    // hand.
    OkAction->setEnabled(false);
    connect(ReasonEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { OkAction->setEnabled(!text.trimmed().isEmpty()); });
    resize(420, sizeHint().height());
}

bool TReversalReasonForm::Execute()
{
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

QString TReversalReasonForm::Reason() const
{
    return ReasonEdit->text().trimmed();
}

} // namespace quorvan
