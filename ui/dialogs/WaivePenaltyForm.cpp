#include "WaivePenaltyForm.h"

#include "FormParts.h"
#include "PaymentService.h"
#include "PenaltyService.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

TWaivePenaltyForm::TWaivePenaltyForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WaivePenaltyForm"));
    setWindowTitle(QStringLiteral("Списать пени"));
    std::tie(OkAction, CancelAction) = OkCancelActions(this, QStringLiteral("Списать"), [this] {
        if (Check().isEmpty()) {
            accept();
        }
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Укажите сумму списания и причину."), this));
    layout->addWidget(GreyNote(QStringLiteral("Списание с причиной и временем сохранится в журнале."), this));
    UnpaidLabel = GreyNote(QString(), this);
    UnpaidLabel->setObjectName(QStringLiteral("UnpaidLabel"));
    layout->addWidget(UnpaidLabel);
    auto *grid = new QGridLayout;
    AmountEdit = new QLineEdit(this);
    AmountEdit->setObjectName(QStringLiteral("AmountEdit"));
    ReasonEdit = new QLineEdit(this);
    ReasonEdit->setObjectName(QStringLiteral("ReasonEdit"));
    ReasonEdit->setMaxLength(255);
    grid->addWidget(RowLabel(QStringLiteral("Сумма, руб:"), AmountEdit, this), 0, 0);
    grid->addWidget(AmountEdit, 0, 1);
    grid->addWidget(RowLabel(QStringLiteral("Причина:"), ReasonEdit, this), 1, 0);
    grid->addWidget(ReasonEdit, 1, 1);
    layout->addLayout(grid);
    ErrorLabel = ErrorLine(this);
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    layout->addWidget(ErrorLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ActionButton(OkAction, this));
    buttons->addWidget(ActionButton(CancelAction, this));
    layout->addLayout(buttons);
    connect(AmountEdit, &QLineEdit::textChanged, this, &TWaivePenaltyForm::update);
    connect(ReasonEdit, &QLineEdit::textChanged, this, &TWaivePenaltyForm::update);
    resize(440, sizeHint().height());
}

bool TWaivePenaltyForm::Execute(Currency unpaid)
{
    m_unpaid = unpaid;
    UnpaidLabel->setText(QStringLiteral("Неоплаченные пени: %1").arg(unpaid.toCurrencyString()));
    // Whole kopecks, at most what is owed.
    // The sum as the label shows it: kopecks, rounded as stored sums are; waiving it clears the penalty.
    const Currency offered = TPenaltyService::WaivableCash(unpaid);
    AmountEdit->setText(offered.toDisplayString().remove(QChar(0x00A0)).remove(u' '));
    update();
    CentreOverParent(this);
    return exec() == QDialog::Accepted;
}

Currency TWaivePenaltyForm::Amount() const
{
    return TPaymentService::ParseAmount(AmountEdit->text());
}

QString TWaivePenaltyForm::Reason() const
{
    return ReasonEdit->text().trimmed();
}

QString TWaivePenaltyForm::Check() const
{
    QString error;
    const std::optional<Currency> amount = TPaymentService::ParseCash(AmountEdit->text(), &error);
    if (!amount) {
        return error;
    }
    if (*amount < Currency::Kopeck) {
        return QStringLiteral("Сумма списания должна быть не меньше 0,01 руб.");
    }
    if (*amount > TPenaltyService::WaivableCash(m_unpaid)) {
        return QStringLiteral("Списать можно не больше неоплаченных пеней (%1).").arg(m_unpaid.toCurrencyString());
    }
    if (Reason().isEmpty()) {
        return QStringLiteral("Укажите причину списания.");
    }
    return QString();
}

void TWaivePenaltyForm::update()
{
    const QString problem = Check();
    ErrorLabel->setText(problem);
    OkAction->setEnabled(problem.isEmpty());
}

} // namespace quorvan
