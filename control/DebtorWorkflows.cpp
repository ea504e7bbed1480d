// The main window's commands that create, change and delete debtors, credits and the company
// record. Each write is one transaction: a failure half-way leaves the database as it was.

#include "SystemController.h"

#include "Connection.h"
#include "DataAccessFacade.h"
#include "ScheduleArithmetic.h"

namespace quorvan {

void TSystemController::AddDebtor()
{
    TOperationGuard busy(*this);
    TDebtor debtor;
    if (!m_dialogs || !EditDebtorUntilConfirmed(&debtor, emAdd)) {
        return;
    }
    m_facade.InsertDebtor(&debtor);
    ReopenDebtors();
    LocateDebtor(m_debtors.get(), debtor.GetID());
    ShowCurrentDebtor();
    if (m_dialogs->AskQuestion(QStringLiteral("Добавить кредит этому должнику?"),
                               QStringLiteral("Добавление кредита"))) {
        AddCredit();
    }
}

bool TSystemController::EditDebtorUntilConfirmed(TDebtor *debtor, int mode)
{
    // A borrower entered twice splits his credits and delays over two records: ask, and on "No"
    // go back to the editor with what was typed.
    while (m_dialogs->ExecuteDebtorEditor(debtor, mode)) {
        const int same = m_facade.FindSameDebtor(*debtor);
        if (same < 0) {
            return true;
        }
        const QString text =
            QStringLiteral("Такой должник уже есть: %1 %2 %3, паспорт %4 %5 (код %6). "
                           "Сохранить ещё одного?")
                .arg(debtor->Surname.trimmed(), debtor->Name.trimmed(), debtor->PatronymicName.trimmed(),
                     debtor->PassportSeries.trimmed(), debtor->PassportNumber.trimmed())
                .arg(same);
        if (m_dialogs->AskQuestionDefaultNo(text, QStringLiteral("Повтор должника"))) {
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
    if (!m_facade.LoadDebtor(&debtor)) {
        throw Exception(QStringLiteral("Загрузить данные должника не удалось."));
    }
    if (m_dialogs && EditDebtorUntilConfirmed(&debtor, emEdit)) {
        m_facade.UpdateDebtor(&debtor);
        ReopenDebtors();
        ShowCurrentDebtor();
    }
}

void TSystemController::DeleteDebtor()
{
    TOperationGuard busy(*this);
    if (!m_dialogs || !m_dialogs->ConfirmDeletion(QStringLiteral("Все данные о должнике будут безвозвратно удалены."))) {
        return;
    }
    const int debtorId = GetCurrentDebtorID(m_debtors.get());
    if (debtorId == -1) {
        return;
    }
    {
        RunRetrying(m_facade.Connection, [&] {
            TTransaction transaction(m_facade.Connection);
            TCreditsList credits;
            m_facade.LoadDebtorCredits(debtorId, &credits);
            for (const auto &credit : credits) {
                m_facade.DeletePaymentsOfCredit(credit->GetID());
                m_facade.DeleteScheduleOfCredit(credit->GetID());
            }
            m_facade.DeleteCreditsOfDebtor(debtorId);
            m_facade.DeleteDebtorByID(debtorId);
            transaction.commit();
        });
    }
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
    if (!ReadCurrentDebtor(m_debtors.get(), &debtor) || !m_facade.DebtorExists(debtor.GetID()) || !m_dialogs
        || !m_dialogs->ExecuteCreditEditor(&debtor, &credit, nullptr, emAdd, &schedule)) {
        return;
    }
    credit.FullMustBePaymentSum = schedule.GetAnnuaSum();
    {
        // A credit without its schedule would count as paid off: both or neither.
        RunRetrying(m_facade.Connection, [&] {
            TTransaction transaction(m_facade.Connection);
            m_facade.InsertCredit(debtor.GetID(), &credit);
            m_facade.InsertSchedule(credit.GetID(), &schedule);
            transaction.commit();
        });
    }
    LoadCurrentDebtorCredits(m_debtors.get());
    // The borrower signs the schedule with the contract.
    if (m_reports) {
        PrintCreditSchedule(credit.GetID());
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
    if (!m_dialogs || !m_dialogs->ExecuteCreditEditor(&debtor, credit, m_creditReports, emView, &schedule)) {
        return;
    }
    credit->FullMustBePaymentSum = schedule.GetAnnuaSum();
    {
        RunRetrying(m_facade.Connection, [&] {
            TTransaction transaction(m_facade.Connection);
            m_facade.UpdateCredit(credit);
            m_facade.SaveScheduleChanges(credit->GetID(), &schedule);
            transaction.commit();
        });
    }
    UpdateSchedulesDelay();
}

void TSystemController::DeleteCredit(int index)
{
    TOperationGuard busy(*this);
    if (!m_dialogs || !m_dialogs->ConfirmDeletion(QStringLiteral("Все данные о кредите будут безвозвратно удалены."))
        || !m_credits.IndexIsValid(index)) {
        return;
    }
    const int creditId = m_credits.GetItem(index)->GetID();
    {
        RunRetrying(m_facade.Connection, [&] {
            TTransaction transaction(m_facade.Connection);
            m_facade.DeleteScheduleOfCredit(creditId);
            m_facade.DeletePaymentsOfCredit(creditId);
            m_facade.DeleteCreditByID(creditId);
            transaction.commit();
        });
    }
    UpdateSchedulesDelay();
    LoadCurrentDebtorCredits(m_debtors.get());
}

void TSystemController::EditCompanyInfo()
{
    TOperationGuard busy(*this);
    TCompany company;
    if (m_facade.CompanyExists()) {
        m_facade.LoadCompany(&company);
    }
    try {
        if (m_dialogs && m_dialogs->ExecuteCompanySettings(&company)) {
            m_facade.SaveCompany(&company);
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
