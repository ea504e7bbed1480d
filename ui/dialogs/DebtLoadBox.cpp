#include "DebtLoadBox.h"

#include "FormParts.h"
#include "PaymentService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvan {

namespace {

// A typed amount, blank as zero; none when it does not read as money.
std::optional<Currency> typedMoney(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        return Currency();
    }
    return Currency::parse(text.trimmed());
}

} // namespace

TDebtLoadBox::TDebtLoadBox(QWidget *parent) : QGroupBox(QStringLiteral("ПДН заёмщика:"), parent)
{
    setObjectName(QStringLiteral("DebtLoadBox"));
    auto *grid = new QGridLayout(this);
    IncomeEdit = new QLineEdit(this);
    IncomeEdit->setObjectName(QStringLiteral("IncomeEdit"));
    IncomeSourceBox = new QComboBox(this);
    IncomeSourceBox->setObjectName(QStringLiteral("IncomeSourceBox"));
    const QStringList names = IncomeSourceNames();
    for (int i = 0; i < names.size(); ++i) {
        IncomeSourceBox->addItem(names[i], i);
    }
    OtherPaymentsEdit = new QLineEdit(this);
    OtherPaymentsEdit->setObjectName(QStringLiteral("OtherPaymentsEdit"));
    grid->addWidget(RowLabel(QStringLiteral("Доход в месяц, руб:"), IncomeEdit, this), 0, 0);
    grid->addWidget(IncomeEdit, 0, 1);
    grid->addWidget(RowLabel(QStringLiteral("Источник дохода:"), IncomeSourceBox, this), 1, 0);
    grid->addWidget(IncomeSourceBox, 1, 1);
    grid->addWidget(RowLabel(QStringLiteral("Платежи по другим кредитам, руб/мес:"), OtherPaymentsEdit, this), 2, 0);
    grid->addWidget(OtherPaymentsEdit, 2, 1);
    OwnPaymentsLabel = GreyNote(QString(), this);
    OwnPaymentsLabel->setObjectName(QStringLiteral("OwnPaymentsLabel"));
    grid->addWidget(OwnPaymentsLabel, 3, 0, 1, 2);
    StateLabel = new QLabel(this);
    StateLabel->setObjectName(QStringLiteral("DebtLoadStateLabel"));
    StateLabel->setWordWrap(true);
    grid->addWidget(StateLabel, 4, 0, 1, 2);
    PrintNoticeButton = new QPushButton(QStringLiteral("Уведомление о риске..."), this);
    PrintNoticeButton->setObjectName(QStringLiteral("PrintNoticeButton"));
    NoticeHandedCheck = new QCheckBox(QStringLiteral("Уведомление вручено, подпись получена"), this);
    NoticeHandedCheck->setObjectName(QStringLiteral("NoticeHandedCheck"));
    grid->addWidget(PrintNoticeButton, 5, 0);
    grid->addWidget(NoticeHandedCheck, 5, 1);
    grid->setRowStretch(6, 1);
    for (QLineEdit *edit : {IncomeEdit, OtherPaymentsEdit}) {
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (Changed) {
                Changed();
            }
        });
    }
    connect(IncomeSourceBox, &QComboBox::currentIndexChanged, this, [this] {
        if (Changed) {
            Changed();
        }
    });
    connect(NoticeHandedCheck, &QCheckBox::toggled, this, [this] {
        if (Changed) {
            Changed();
        }
    });
    connect(PrintNoticeButton, &QPushButton::clicked, this, [this] {
        if (PrintNotice && m_preview.Load) {
            PrintNotice(*m_preview.Load);
        }
    });
    NoticeHandedCheck->setEnabled(false);
    PrintNoticeButton->setEnabled(false);
}

void TDebtLoadBox::StartAdding(const TDebtLoadSettings &settings, Currency ownPayments)
{
    m_settings = settings;
    m_ownPayments = ownPayments;
    OwnPaymentsLabel->setText(QStringLiteral("Платежи по займам нашей организации: %1 в месяц (добавлены)")
                                  .arg(ownPayments.toCurrencyString(QLocale())));
    StateLabel->setText(QStringLiteral("ПДН: —"));
}

void TDebtLoadBox::ShowStored(const std::optional<TDebtLoad> &load)
{
    for (QWidget *input : std::initializer_list<QWidget *>{IncomeEdit, IncomeSourceBox, OtherPaymentsEdit,
                                                           NoticeHandedCheck, PrintNoticeButton}) {
        input->setEnabled(false);
    }
    if (!load) {
        StateLabel->setText(QStringLiteral("ПДН не рассчитывался."));
        return;
    }
    const QLocale locale;
    IncomeEdit->setText(load->Input.Income.toDisplayString(locale));
    IncomeSourceBox->setCurrentIndex(static_cast<int>(load->Input.Source));
    OtherPaymentsEdit->setText(load->Input.OtherPayments.toDisplayString(locale));
    OwnPaymentsLabel->setText(QStringLiteral("Платежи по займам нашей организации: %1 в месяц")
                                  .arg(load->OwnPayments.toCurrencyString(locale)));
    NoticeHandedCheck->setChecked(load->NoticeHanded);
    const QString who = load->UserName.isEmpty() ? load->Login : load->UserName;
    StateLabel->setText(QStringLiteral("ПДН: %1, рассчитан %2%3")
                            .arg(DebtLoadText(load->LoadTenths, locale),
                                 locale.toString(DateTimeToQDateTime(load->WorkedAt), QLocale::ShortFormat),
                                 who.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(who)));
    StateLabel->setAccessibleName(StateLabel->text());
    // The notice of a stored figure may be printed again, as it was worked out.
    m_preview = TDebtLoadPreview{true, load, load->NoticeHanded, QString()};
    PrintNoticeButton->setEnabled(load->NoticeHanded);
}

TDebtLoadChoice TDebtLoadBox::Choice() const
{
    TDebtLoadChoice choice;
    choice.NoticeHanded = NoticeHandedCheck->isChecked();
    if (IncomeEdit->text().trimmed().isEmpty()) {
        return choice;
    }
    const std::optional<Currency> income = typedMoney(IncomeEdit->text());
    const std::optional<Currency> other = typedMoney(OtherPaymentsEdit->text());
    // An amount that does not read as money counts as none typed: the figure is not worked out and
    // the line under the boxes says why.
    TDebtLoadInput input;
    input.Income = income.value_or(Currency());
    input.Source = static_cast<TIncomeSource>(IncomeSourceBox->currentData().toInt());
    input.OtherPayments = other.value_or(-Currency::Kopeck);
    choice.Input = input;
    return choice;
}

TDebtLoadPreview TDebtLoadBox::Update(const TCredit &credit, const TPaymentSchedule &schedule)
{
    const QLocale locale;
    m_preview = TDebtLoadService::Preview(m_settings, credit, schedule, m_ownPayments, Choice());
    QString text;
    if (m_preview.Load) {
        text = QStringLiteral("ПДН: %1 (платёж по займу %2 в месяц)")
                   .arg(DebtLoadText(m_preview.Load->LoadTenths, locale),
                        m_preview.Load->CreditPayment.toCurrencyString(locale));
    } else {
        text = QStringLiteral("ПДН: —");
    }
    if (!m_preview.Required) {
        const std::optional<TDebtLoadRule> rule = DebtLoadRuleOn(m_settings, credit.ContractDate);
        text += rule ? QStringLiteral("\nНе обязателен: займ меньше %1.").arg(rule->Threshold.toCurrencyString(locale))
                     : QStringLiteral("\nНе обязателен на дату договора.");
    } else if (!m_preview.Problem.isEmpty()) {
        text += u'\n' + m_preview.Problem;
    }
    StateLabel->setText(text);
    StateLabel->setAccessibleName(text);
    StateLabel->setStyleSheet(m_preview.Required && !m_preview.Problem.isEmpty() ? QStringLiteral("color: #b00000")
                                                                                 : QString());
    NoticeHandedCheck->setEnabled(m_preview.NoticeRequired);
    PrintNoticeButton->setEnabled(m_preview.NoticeRequired && m_preview.Load.has_value());
    if (!m_preview.NoticeRequired) {
        NoticeHandedCheck->setChecked(false);
    }
    return m_preview;
}

} // namespace quorvan
