/*
 * Builds a strip of display boxes for a debtor and, on request, a credit, and fills it from the
 * domain objects. The constructor decides once whether the credit row exists; the two show methods
 * then only write text into boxes made there, so they can be called again for another debtor or
 * credit. Only that text is kept, not the objects passed in.
 */
#include "CreditHeader.h"

#include "DomainObjects.h"
#include "FormParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>

namespace quorvan {

TCreditHeader::TCreditHeader(bool withCredit, QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    DebtorCodeEdit = DisplayBox("DebtorCodeEdit", this);
    DebtorNameEdit = DisplayBox("DebtorNameEdit", this);
    grid->addWidget(RowLabel(QStringLiteral("Должник:"), DebtorNameEdit, this), 0, 0);
    grid->addWidget(DebtorCodeEdit, 0, 1);
    // Spans columns 2 and 3, so the name is as wide as the contract number and date boxes below it
    // together.
    grid->addWidget(DebtorNameEdit, 0, 2, 1, 2);
    grid->addWidget(GreyNote(QStringLiteral("Код"), this, DebtorCodeEdit), 1, 1);
    if (withCredit) {
        CreditIDEdit = DisplayBox("CreditIDEdit", this);
        ContractNumberEdit = DisplayBox("ContractNumberEdit", this);
        ContractDateEdit = DisplayBox("ContractDateEdit", this);
        grid->addWidget(RowLabel(QStringLiteral("Кредит:"), ContractNumberEdit, this), 2, 0);
        grid->addWidget(CreditIDEdit, 2, 1);
        grid->addWidget(ContractNumberEdit, 2, 2);
        grid->addWidget(ContractDateEdit, 2, 3);
        grid->addWidget(GreyNote(QStringLiteral("Код"), this, CreditIDEdit), 3, 1);
        grid->addWidget(GreyNote(QStringLiteral("Номер договора"), this), 3, 2);
        grid->addWidget(GreyNote(QStringLiteral("Дата договора"), this, ContractDateEdit), 3, 3);
    } else {
        DebtorCodeEdit->setMaximumWidth(80);
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
}

void TCreditHeader::ShowDebtor(const TDebtor &debtor)
{
    DebtorCodeEdit->setText(QString::number(debtor.GetID()));
    DebtorNameEdit->setText(debtor.FullName());
}

void TCreditHeader::ShowCredit(const TCredit &credit)
{
    // Without the credit row the three credit boxes stay null; testing one is enough because the
    // constructor creates them together.
    if (!CreditIDEdit) {
        return;
    }
    CreditIDEdit->setText(QString::number(credit.GetID()));
    ContractNumberEdit->setText(credit.ContractNumber);
    ContractDateEdit->setText(QLocale().toString(DateTimeToDate(credit.ContractDate), QLocale::ShortFormat));
}

} // namespace quorvan
