#include "ControllerDialogs.h"

#include "AboutForm.h"
#include "AddCreditForm.h"
#include "AddDebtorForm.h"
#include "CompanySettingsForm.h"
#include "ErrorBox.h"
#include "MessageBox.h"
#include "SafeDeleteForm.h"
#include "ScheduleDelayUpdateForm.h"

namespace quorvan {

bool TControllerDialogs::ExecuteDebtorEditor(TDebtor *debtor, int mode)
{
    TAddDebtorForm form(m_parent);
    return form.Execute(debtor, mode);
}

bool TControllerDialogs::ExecuteCreditEditor(TDebtor *debtor, TCredit *credit, ICreditReportInterface *reports,
                                             int mode, TPaymentSchedule *schedule)
{
    TAddCreditForm form(m_parent);
    return form.Execute(debtor, credit, reports, mode, schedule);
}

bool TControllerDialogs::ConfirmDeletion(const QString &alertText)
{
    TSafeDeleteForm form(m_parent);
    form.SetAlertText(alertText);
    return form.Execute();
}

bool TControllerDialogs::ExecuteCompanySettings(TCompany *company)
{
    TCompanySettingsForm form(m_parent);
    return form.Execute(company);
}

bool TControllerDialogs::AskQuestion(const QString &text, const QString &caption)
{
    return MessageBox::Show(m_parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TControllerDialogs::ShowAbout()
{
    TAboutForm form(MakerSite, DevelopersMail, m_parent);
    form.Execute();
}

void TControllerDialogs::RunScheduleDelayUpdate(IUpdateSchedulesDelayInterface *visitor)
{
    TScheduleDelayUpdateForm form(m_parent);
    form.Execute(visitor);
}

void TControllerDialogs::ShowError(const QString &message)
{
    ShowErrorBox(m_parent, message);
}

} // namespace quorvan
