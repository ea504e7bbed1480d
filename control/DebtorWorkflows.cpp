// The main window's commands that create, change and delete debtors, credits and the company
// record: the windows are asked here, the debtor service writes.

#include "SystemController.h"

#include "CashDeskService.h"
#include "DataAccessFacade.h"
#include "DebtorService.h"
#include "PenaltyService.h"

namespace quorvan {

void TSystemController::AddDebtor()
{
    TOperationGuard busy(*this);
    TDebtor debtor;
    if (!m_dialogs || !EditDebtorUntilConfirmed(&debtor, TDebtorEditorMode::Add)) {
        return;
    }
    TDebtorService(m_facade, m_actor).AddDebtor(&debtor);
    ReopenDebtors();
    LocateDebtor(m_debtors.get(), debtor.GetID());
    ShowCurrentDebtor();
    if (m_dialogs->AskQuestion(QStringLiteral("Добавить кредит этому должнику?"),
                               QStringLiteral("Добавление кредита"))) {
        AddCredit();
    }
}

bool TSystemController::EditDebtorUntilConfirmed(TDebtor *debtor, TDebtorEditorMode mode)
{
    // On "No" back to the editor with what was typed.
    TDebtorService service(m_facade, m_actor);
    while (m_dialogs->ExecuteDebtorEditor(debtor, mode)) {
        const QString question = service.SameDebtorQuestion(*debtor);
        if (question.isEmpty() || m_dialogs->AskQuestionDefaultNo(question, TDebtorService::SameDebtorCaption)) {
            return true;
        }
    }
    return false;
}

void TSystemController::EditDebtor()
{
    TOperationGuard busy(*this);
    TDebtor debtor;
    if (!ReadCurrentDebtor(m_debtors.get(), &debtor) || !m_facade.DebtorExists(debtor.GetID())) {
        return;
    }
    if (!TDebtorService(m_facade, m_actor).LoadDebtor(&debtor)) {
        throw Exception(QStringLiteral("Загрузить данные должника не удалось."));
    }
    if (m_dialogs && EditDebtorUntilConfirmed(&debtor, TDebtorEditorMode::Edit)) {
        TDebtorService(m_facade, m_actor).UpdateDebtor(&debtor);
        ReopenDebtors();
        ShowCurrentDebtor();
    }
}

void TSystemController::DeleteDebtor()
{
    TOperationGuard busy(*this);
    if (!m_dialogs
        || !m_dialogs->ConfirmDeletion(QStringLiteral("Все данные о должнике будут безвозвратно удалены."))) {
        return;
    }
    const int debtorId = GetCurrentDebtorID(m_debtors.get());
    if (debtorId == -1) {
        return;
    }
    TDebtorService(m_facade, m_actor).DeleteDebtor(debtorId);
    ReopenDebtors();
    LoadCurrentDebtorCredits(m_debtors.get());
    ShowCurrentDebtor();
}

void TSystemController::AddCredit()
{
    TOperationGuard busy(*this);
    TDebtor debtor;
    TPaymentSchedule schedule;
    TCredit credit;
    // The editor's penalty boxes, or the office's defaults when it had none; the money goes out in
    // cash unless the editor said otherwise.
    TNewCreditChoices choices;
    if (!ReadCurrentDebtor(m_debtors.get(), &debtor) || !m_facade.DebtorExists(debtor.GetID()) || !m_dialogs
        || !m_dialogs->ExecuteCreditEditor(&debtor, &credit, nullptr, TCreditEditorMode::Add, &schedule, &choices)) {
        return;
    }
    const std::optional<TExpenseOrder> order =
        TDebtorService(m_facade, m_actor)
            .AddCredit(debtor.GetID(), &credit, &schedule, choices.Penalty ? &*choices.Penalty : nullptr,
                       choices.Issue);
    LoadCurrentDebtorCredits(m_debtors.get());
    // The borrower signs the contract and the schedule; the cash leaves the desk on the expense order.
    if (m_reports) {
        if (m_dialogs->AskQuestion(QStringLiteral("Распечатать договор займа?"), QStringLiteral("Договор займа"))) {
            PrintCreditContract(credit.GetID());
        }
        PrintCreditSchedule(credit.GetID());
        if (order) {
            PrintExpenseOrder(credit.GetID());
        }
    }
}

void TSystemController::ShowCredit(int index)
{
    TOperationGuard busy(*this);
    if (!m_credits.IndexIsValid(index)) {
        return;
    }
    TCredit *credit = m_credits.GetItem(index);
    TDebtor debtor;
    if (!ReadCurrentDebtor(m_debtors.get(), &debtor)) {
        return;
    }
    TPaymentSchedule schedule;
    if (!m_facade.LoadSchedule(credit->GetID(), &schedule)) {
        throw Exception(QStringLiteral("Загрузить график выплат не удалось."));
    }
    m_penaltiesChanged = false;
    if (!m_dialogs
        || !m_dialogs->ExecuteCreditEditor(&debtor, credit, m_creditReports, TCreditEditorMode::View, &schedule)) {
        // The viewer holds a credit of the list: the list is reloaded only once it is closed.
        if (m_penaltiesChanged) {
            LoadCurrentDebtorCredits(m_debtors.get());
        }
        return;
    }
    TDebtorService(m_facade, m_actor).SaveSchedule(credit, &schedule);
    UpdateSchedulesDelay();
}

TCreditLimits TSystemController::CreditLimits()
{
    return TCashDeskService(m_facade).Limits();
}

void TSystemController::SaveCreditLimits(const TCreditLimits &limits)
{
    TCashDeskService(m_facade, m_actor).SaveLimits(limits);
}

TCashDeskStaff TSystemController::CashDeskStaff()
{
    return TCashDeskService(m_facade).Staff();
}

void TSystemController::SaveCashDeskStaff(const TCashDeskStaff &staff)
{
    TCashDeskService(m_facade, m_actor).SaveStaff(staff);
}

TCreditCost TSystemController::StoredCreditCost(const TCredit &credit)
{
    return TCashDeskService(m_facade).CreditCost(credit);
}

std::optional<TCreditIssue> TSystemController::StoredCreditIssue(int creditId)
{
    return TCashDeskService(m_facade).Issue(creditId);
}

TPenaltySettings TSystemController::PenaltySettings()
{
    return TPenaltyService(m_facade, m_actor).Settings();
}

void TSystemController::SavePenaltySettings(const TPenaltySettings &settings)
{
    TPenaltyService(m_facade, m_actor).SaveSettings(settings);
}

QString TSystemController::DebtorPenaltyText(int debtorId)
{
    const Currency unpaid = TPenaltyStore(m_facade.Connection).UnpaidOfDebtor(debtorId);
    return unpaid > Currency() ? unpaid.toDisplayString() : QString();
}

QString TSystemController::CreditPenaltyText(int creditId)
{
    const Currency unpaid = TPenaltyStore(m_facade.Connection).UnpaidOfCredit(creditId);
    return unpaid > Currency() ? unpaid.toDisplayString() : QString();
}

TPenaltyState TSystemController::CreditPenalty(int creditId)
{
    return TPenaltyService(m_facade, m_actor).State(creditId, Clock::Today());
}

void TSystemController::SetCreditPenaltyTerms(int creditId, const TPenaltyTerms &terms)
{
    TOperationGuard busy(*this);
    TPenaltyService(m_facade, m_actor).SetTerms(creditId, terms);
    m_penaltiesChanged = true;
}

void TSystemController::WaiveCreditPenalty(int creditId, Currency amount, const QString &reason)
{
    TOperationGuard busy(*this);
    TPenaltyService(m_facade, m_actor).Waive(creditId, amount, reason);
    m_penaltiesChanged = true;
}

void TSystemController::DeleteCredit(int index)
{
    TOperationGuard busy(*this);
    if (!m_dialogs || !m_dialogs->ConfirmDeletion(QStringLiteral("Все данные о кредите будут безвозвратно удалены."))
        || !m_credits.IndexIsValid(index)) {
        return;
    }
    TDebtorService(m_facade, m_actor).DeleteCredit(m_credits.GetItem(index)->GetID());
    UpdateSchedulesDelay();
    LoadCurrentDebtorCredits(m_debtors.get());
}

void TSystemController::EditCompanyInfo()
{
    TOperationGuard busy(*this);
    TDebtorService service(m_facade, m_actor);
    TCompany company = service.LoadCompany();
    try {
        if (m_dialogs && m_dialogs->ExecuteCompanySettings(&company)) {
            service.SaveCompany(company);
        }
    } catch (...) {
        RefreshDataBaseInfo();
        throw;
    }
    RefreshDataBaseInfo();
}

void TSystemController::ShowAboutForm()
{
    if (m_dialogs) {
        m_dialogs->ShowAbout();
    }
}

} // namespace quorvan
