#include "CompanySettingsForm.h"

#include "DomainObjects.h"
#include "Exceptions.h"
#include "FormParts.h"
#include "ViewInterfaces.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvan {

TCompanySettingsForm::TCompanySettingsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CompanySettingsForm"));
    setWindowTitle(QStringLiteral("Сведения о фирме"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    QAction *ok = DialogAction(this, "OkAction", QStringLiteral("Сохранить"), QKeySequence(Qt::Key_Return));
    QAction *cancel = DialogAction(this, "CancelAction", QStringLiteral("Отмена"), QKeySequence(Qt::Key_Escape));
    connect(ok, &QAction::triggered, this, [this] {
        if (savePenalties()) {
            accept();
        }
    });
    connect(cancel, &QAction::triggered, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BoldNote(QStringLiteral("Введите сведения офирме. "), this));
    layout->addWidget(GreyNote(QStringLiteral("Эти сведения будут использованы при формировании отчетов."), this));
    auto *grid = new QGridLayout;
    CompanyNameEdit = new QLineEdit(this);
    CompanyNameEdit->setObjectName(QStringLiteral("CompanyNameEdit"));
    CompanyNameEdit->setMaxLength(100);
    BossNameEdit = new QLineEdit(this);
    BossNameEdit->setObjectName(QStringLiteral("BossNameEdit"));
    BossNameEdit->setMaxLength(200);
    grid->addWidget(RowLabel(QStringLiteral("Название:"), CompanyNameEdit, this), 0, 0);
    grid->addWidget(CompanyNameEdit, 0, 1);
    grid->addWidget(RowLabel(QStringLiteral("ФИО коммерческого директора:"), BossNameEdit, this), 1, 0);
    grid->addWidget(BossNameEdit, 1, 1);
    layout->addLayout(grid);
    auto *penalties = new QGroupBox(QStringLiteral("Пени за просрочку:"), this);
    auto *penaltyGrid = new QGridLayout(penalties);
    DefaultPenaltyRateEdit = new QLineEdit(penalties);
    DefaultPenaltyRateEdit->setObjectName(QStringLiteral("DefaultPenaltyRateEdit"));
    DefaultGraceDaysEdit = new QLineEdit(penalties);
    DefaultGraceDaysEdit->setObjectName(QStringLiteral("DefaultGraceDaysEdit"));
    MaxPenaltyRateEdit = new QLineEdit(penalties);
    MaxPenaltyRateEdit->setObjectName(QStringLiteral("MaxPenaltyRateEdit"));
    penaltyGrid->addWidget(
        RowLabel(QStringLiteral("Пени для новых кредитов, % годовых:"), DefaultPenaltyRateEdit, penalties), 0, 0);
    penaltyGrid->addWidget(DefaultPenaltyRateEdit, 0, 1);
    penaltyGrid->addWidget(
        RowLabel(QStringLiteral("Льготных дней для новых кредитов:"), DefaultGraceDaysEdit, penalties), 1, 0);
    penaltyGrid->addWidget(DefaultGraceDaysEdit, 1, 1);
    penaltyGrid->addWidget(
        RowLabel(QStringLiteral("Наибольшая ставка пеней, % годовых:"), MaxPenaltyRateEdit, penalties), 2, 0);
    penaltyGrid->addWidget(MaxPenaltyRateEdit, 2, 1);
    PenaltyCapsLabel = GreyNote(QString(), penalties);
    PenaltyCapsLabel->setObjectName(QStringLiteral("PenaltyCapsLabel"));
    PenaltyCapsLabel->setWordWrap(true);
    penaltyGrid->addWidget(PenaltyCapsLabel, 3, 0, 1, 2);
    PenaltyErrorLabel = ErrorLine(penalties);
    PenaltyErrorLabel->setObjectName(QStringLiteral("PenaltyErrorLabel"));
    penaltyGrid->addWidget(PenaltyErrorLabel, 4, 0, 1, 2);
    layout->addWidget(penalties);
    m_penaltyBox = penalties;
    penalties->setVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ActionButton(ok, this));
    buttons->addWidget(ActionButton(cancel, this));
    layout->addLayout(buttons);
    resize(480, sizeHint().height());
}

bool TCompanySettingsForm::Execute(TCompany *company)
{
    if (!company) {
        throw Exception(QStringLiteral("Информация о компании не задана."));
    }
    CompanyNameEdit->setText(company->CompanyName);
    BossNameEdit->setText(company->BossName);
    m_penaltyBox->setVisible(Penalties != nullptr);
    if (Penalties) {
        const QLocale locale;
        const TPenaltySettings settings = Penalties->PenaltySettings();
        DefaultPenaltyRateEdit->setText(RateText(settings.DefaultRateHundredths, locale));
        DefaultGraceDaysEdit->setText(QString::number(settings.DefaultGraceDays));
        MaxPenaltyRateEdit->setText(RateText(settings.MaxRateHundredths, locale));
        QStringList caps;
        for (const TPenaltyCapRow &row : settings.Caps) {
            caps << QStringLiteral("с %1 — %2 %")
                        .arg(locale.toString(DateTimeToDate(row.From), QLocale::ShortFormat),
                             RateText(row.PercentHundredths, locale));
        }
        PenaltyCapsLabel->setText(QStringLiteral("Проценты и пени по займу на срок до года не больше доли суммы займа, "
                                                 "действующей на дату договора: %1.")
                                      .arg(caps.join(QStringLiteral("; "))));
        adjustSize();
    }
    CentreOverParent(this);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    company->CompanyName = CompanyNameEdit->text();
    company->BossName = BossNameEdit->text();
    return true;
}

bool TCompanySettingsForm::savePenalties()
{
    if (!Penalties) {
        return true;
    }
    TPenaltySettings settings = Penalties->PenaltySettings();
    const std::optional<int> rate = ParseRateHundredths(DefaultPenaltyRateEdit->text());
    const std::optional<int> highest = ParseRateHundredths(MaxPenaltyRateEdit->text());
    bool graceOk = false;
    const int grace = DefaultGraceDaysEdit->text().trimmed().toInt(&graceOk);
    if (!rate || !highest || !graceOk) {
        PenaltyErrorLabel->setText(
            QStringLiteral("Ставки пеней — проценты годовых, не больше двух знаков после запятой "
                           "(например, 20 или 0,05); льготные дни — целое число."));
        return false;
    }
    settings.DefaultRateHundredths = *rate;
    settings.DefaultGraceDays = grace;
    settings.MaxRateHundredths = *highest;
    try {
        Penalties->SavePenaltySettings(settings);
    } catch (const Exception &e) {
        PenaltyErrorLabel->setText(e.message());
        return false;
    }
    return true;
}

} // namespace quorvan
