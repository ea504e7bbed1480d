/*
 * Puts the user dialogs behind plain method calls, so a caller gets an answer back without
 * handling any widget. The form methods build their form on the stack, run it with Execute and let
 * it be destroyed on return, so no dialog outlives its call. Answers come back as a return value
 * or through a reference parameter. Windows are parented to m_parent, except where a dialog may
 * have to open on top of another modal one.
 */
#include "ControllerDialogs.h"

#include "AboutForm.h"
#include "AheadDecisionForm.h"
#include "CreditSelectForm.h"
#include "PaymentForm.h"
#include "PaymentsHistoryForm.h"
#include "ReversalReasonForm.h"
#include "AddCreditForm.h"
#include "AddDebtorForm.h"
#include "CompanySettingsForm.h"
#include "ErrorBox.h"
#include "GameForm.h"
#include "MessageBox.h"
#include "SafeDeleteForm.h"
#include "ScheduleDelayUpdateForm.h"

#include <QApplication>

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
    // Only an explicit Yes counts as consent; whatever else the box returns reads as false.
    return MessageBox::Show(m_parent, QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void TControllerDialogs::ShowAbout()
{
    TAboutForm form(MakerSite, DevelopersMail, m_parent);
    form.Execute();
}

void TControllerDialogs::ShowNotice(const QString &text, const QString &caption)
{
    MessageBox::Show(m_parent, QMessageBox::Warning, caption, text, QMessageBox::Ok);
}

bool TControllerDialogs::ExecutePaymentForm(TDebtor *debtor, TCredit *credit, TPaymentScheduleItem *row,
                                            TPaymentHistoryItem *payment, TPaymentHistoryItem *lastPayment,
                                            IAheadVisitor *aheadVisitor)
{
    TPaymentForm form(m_parent);
    // The visitor has to be in place before Execute, because the form does its work inside that
    // call.
    form.AheadVisitor = aheadVisitor;
    return form.Execute(debtor, credit, row, payment, lastPayment);
}

int TControllerDialogs::ExecuteAheadDecision(TCredit *credit, TPaymentScheduleItem *row, Currency aheadSum,
                                             TPaymentSchedule *schedule, TPaymentSchedule *work)
{
    // Over the payment dialog, which is the active window while it asks.
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent;
    TAheadDecisionForm form(parent);
    // The decision is read only from an accepted form. A cancelled one gives 0, so callers can
    // treat 0 as nothing chosen.
    return form.Execute(credit, row, aheadSum, schedule, work) ? form.Decision() : 0;
}

bool TControllerDialogs::ExecuteCreditSelect(TCreditsList *credits, TDebtor *debtor, int preselected, int &selected)
{
    TCreditSelectForm form(m_parent);
    const bool ok = form.Execute(credits, debtor, preselected);
    // The index is written even when the form was cancelled, so callers must check the returned
    // bool before using it.
    selected = form.SelectedIndex();
    return ok;
}

void TControllerDialogs::ExecutePaymentsHistory(TDebtor *debtor, TCredit *credit, IPaymentHistoryReportInterface *reports,
                                                TDataSet *payments, IPaymentReversalInterface *reversal,
                                                TDataSet *reversals)
{
    TPaymentsHistoryForm form(m_parent);
    form.Execute(debtor, credit, reports, payments, reversal, reversals);
}

bool TControllerDialogs::AskReversalReason(QString &reason)
{
    // The parent is picked as in ExecuteAheadDecision: the modal dialog now on screen if there is
    // one, otherwise m_parent. This keeps the question above the dialog that led to it.
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_parent;
    TReversalReasonForm form(parent);
    if (!form.Execute()) {
        return false;
    }
    // Reached only after acceptance; on cancel the caller's string keeps its former content.
    reason = form.Reason();
    return true;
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

void TControllerDialogs::ExecuteGame(IDebtorsGameVisitor *visitor)
{
    TGameForm form(m_parent);
    form.Execute(visitor, GetSex);
}

} // namespace quorvan
