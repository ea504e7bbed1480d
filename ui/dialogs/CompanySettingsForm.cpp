#include "CompanySettingsForm.h"

#include "DomainObjects.h"
#include "Exceptions.h"
#include "FormParts.h"

#include <QAction>
#include <QGridLayout>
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
    connect(ok, &QAction::triggered, this, &QDialog::accept);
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
    CentreOverParent(this);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    company->CompanyName = CompanyNameEdit->text();
    company->BossName = BossNameEdit->text();
    return true;
}

} // namespace quorvan
