#include "CashOrderForm.h"

#include "FormParts.h"
#include "PaymentService.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace quorvan {

namespace {

std::optional<Currency> typedMoney(const QString &text)
{
    const std::optional<Currency> amount = Currency::parse(text.trimmed());
    if (!amount || amount->raw() % Currency::Kopeck.raw() != 0) {
        return std::nullopt;
    }
    return amount;
}

QLineEdit *edit(const char *name, QWidget *parent, int maxLength)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(maxLength);
    return box;
}

QDateEdit *dateBox(const char *name, QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setCalendarPopup(true);
    box->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    box->setDate(DateTimeToDate(Clock::Today()));
    LeaveDateBoxOnTab(box);
    return box;
}

} // namespace

TCashOrderForm::TCashOrderForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CashOrderForm"));
    std::tie(OkAction, CancelAction) = OkCancelActions(this, QStringLiteral("Записать"), [this] {
        const QString problem = TCashBookService::OrderProblem(Typed());
        ErrorLabel->setText(problem);
        if (problem.isEmpty()) {
            accept();
        }
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        BoldNote(QStringLiteral("Ордер, который не относится к платежу заёмщика или выдаче займа."), this));
    layout->addWidget(GreyNote(QStringLiteral("Номер будет присвоен по порядку; ордер попадёт в кассовую книгу и в "
                                              "журнал операций."),
                               this));
    auto *grid = new QGridLayout;
    AmountEdit = edit("AmountEdit", this, 20);
    BasisEdit = edit("BasisEdit", this, 200);
    PersonEdit = edit("PersonEdit", this, 120);
    AccountEdit = edit("AccountEdit", this, 20);
    grid->addWidget(RowLabel(QStringLiteral("Сумма, руб:"), AmountEdit, this), 0, 0);
    grid->addWidget(AmountEdit, 0, 1);
    grid->addWidget(RowLabel(QStringLiteral("Основание:"), BasisEdit, this), 1, 0);
    grid->addWidget(BasisEdit, 1, 1);
    PersonLabel = RowLabel(QStringLiteral("Принято от:"), PersonEdit, this);
    grid->addWidget(PersonLabel, 2, 0);
    grid->addWidget(PersonEdit, 2, 1);
    grid->addWidget(RowLabel(QStringLiteral("Корреспондирующий счёт:"), AccountEdit, this), 3, 0);
    grid->addWidget(AccountEdit, 3, 1);
    grid->addWidget(GreyNote(QStringLiteral("например, 51 — расчётный счёт в банке"), this, AccountEdit), 4, 1);
    layout->addLayout(grid);
    ErrorLabel = AddDialogFoot(layout, this, {OkAction, CancelAction}).ErrorLine;
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    resize(520, sizeHint().height());
}

bool TCashOrderForm::Execute(TCashOrderRequest &request)
{
    m_kind = request.Type;
    const bool receipt = m_kind == TCashOrder::Receipt;
    setWindowTitle(receipt ? QStringLiteral("Приходный кассовый ордер") : QStringLiteral("Расходный кассовый ордер"));
    PersonLabel->setText(receipt ? QStringLiteral("Принято от:") : QStringLiteral("Выдано:"));
    PersonEdit->setAccessibleName(PersonLabel->text());
    CentreOverParent(this);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    request = Typed();
    return true;
}

TCashOrderRequest TCashOrderForm::Typed() const
{
    TCashOrderRequest request;
    request.Type = m_kind;
    request.Amount = typedMoney(AmountEdit->text()).value_or(Currency());
    request.Basis = BasisEdit->text().simplified();
    request.Person = PersonEdit->text().simplified();
    request.Account = AccountEdit->text().simplified();
    return request;
}

TCashBookSettingsForm::TCashBookSettingsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CashBookSettingsForm"));
    setWindowTitle(QStringLiteral("Кассовая книга"));
    std::tie(OkAction, CancelAction) = OkCancelActions(this, QStringLiteral("Сохранить"), [this] {
        const bool startOk = !StartAmountEdit->isEnabled() || typedMoney(StartAmountEdit->text());
        const bool limitOk = LimitAmountEdit->text().trimmed().isEmpty() || typedMoney(LimitAmountEdit->text());
        ErrorLabel->setText(startOk && limitOk ? QString()
                                               : QStringLiteral("Суммы — в рублях и копейках, например 15000,00."));
        if (startOk && limitOk) {
            accept();
        }
    });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Остаток кассы на начало ведения книги и лимит остатка."), this));
    layout->addWidget(GreyNote(QStringLiteral("Остаток вводится один раз: остаток каждого следующего дня программа "
                                              "считает сама."),
                               this));
    auto *grid = new QGridLayout;
    StartDateEdit = dateBox("StartDateEdit", this);
    StartAmountEdit = edit("StartAmountEdit", this, 20);
    LimitDateEdit = dateBox("LimitDateEdit", this);
    LimitAmountEdit = edit("LimitAmountEdit", this, 20);
    grid->addWidget(RowLabel(QStringLiteral("Книга ведётся с:"), StartDateEdit, this), 0, 0);
    grid->addWidget(StartDateEdit, 0, 1);
    grid->addWidget(RowLabel(QStringLiteral("Остаток на начало, руб:"), StartAmountEdit, this), 1, 0);
    grid->addWidget(StartAmountEdit, 1, 1);
    grid->addWidget(RowLabel(QStringLiteral("Лимит кассы действует с:"), LimitDateEdit, this), 2, 0);
    grid->addWidget(LimitDateEdit, 2, 1);
    grid->addWidget(RowLabel(QStringLiteral("Лимит остатка, руб:"), LimitAmountEdit, this), 3, 0);
    grid->addWidget(LimitAmountEdit, 3, 1);
    grid->addWidget(
        GreyNote(QStringLiteral("пусто — лимит не установлен (можно субъекту малого бизнеса)"), this, LimitAmountEdit),
        4, 1);
    layout->addLayout(grid);
    ErrorLabel = AddDialogFoot(layout, this, {OkAction, CancelAction}).ErrorLine;
    ErrorLabel->setObjectName(QStringLiteral("ErrorLabel"));
    resize(460, sizeHint().height());
}

bool TCashBookSettingsForm::Execute(std::optional<TCashBookStart> &start, QList<TCashLimitRow> &limits)
{
    const QLocale locale;
    if (start) {
        StartDateEdit->setDate(DateTimeToDate(start->Date));
        StartAmountEdit->setText(start->Amount.toDisplayString(locale));
        StartDateEdit->setEnabled(false);
        StartAmountEdit->setEnabled(false);
    }
    if (!limits.isEmpty()) {
        LimitDateEdit->setDate(DateTimeToDate(limits.last().From));
        LimitAmountEdit->setText(limits.last().Amount.toDisplayString(locale));
    }
    CentreOverParent(this);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    if (!start) {
        start = TCashBookStart{DateToDateTime(StartDateEdit->date()), *typedMoney(StartAmountEdit->text())};
    }
    // The row typed replaces a row of the same date or is added after the earlier ones.
    const TDateTime from = DateToDateTime(LimitDateEdit->date());
    QList<TCashLimitRow> kept;
    for (const TCashLimitRow &row : limits) {
        if (DateOf(row.From) < from) {
            kept.append(row);
        }
    }
    const std::optional<Currency> limit =
        LimitAmountEdit->text().trimmed().isEmpty() ? Currency() : typedMoney(LimitAmountEdit->text());
    kept.append({from, limit.value_or(Currency())});
    limits = kept;
    return true;
}

} // namespace quorvan
