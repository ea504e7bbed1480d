#pragma once

#include "DataAccessFacade.h"
#include "IndexingService.h"
#include "ViewInterfaces.h"

namespace quorvan {

// The controller's windows where there is no screen (benchmarks of the menu's operations): every
// question is answered "no", every dialog cancelled, what would be told is kept in Told, and the
// busy window simply runs its work. Subclasses answer the few questions they can.
class TScreenlessDialogs : public IControllerDialogs {
public:
    QString Told;

    bool ExecuteDebtorEditor(TDebtor *, TDebtorEditorMode) override { return false; }
    bool ExecuteCreditEditor(TDebtor *, TCredit *, ICreditReportInterface *, TCreditEditorMode, TPaymentSchedule *,
                             TNewCreditChoices *) override
    {
        return false;
    }
    bool ConfirmDeletion(const QString &) override { return false; }
    bool ExecuteCompanySettings(TCompany *) override { return false; }
    bool AskQuestion(const QString &, const QString &) override { return false; }
    void ShowAbout() override {}
    void ShowNotice(const QString &text, const QString &) override { Told = text; }
    TAheadDecision ExecutePaymentForm(TDebtor *, TCredit *, TPaymentScheduleItem *, Currency, TPaymentHistoryItem *,
                                      TPaymentHistoryItem *, IAheadVisitor *) override
    {
        return TAheadDecision::None;
    }
    TAheadDecision ExecuteAheadDecision(TCredit *, TPaymentScheduleItem *, Currency, TPaymentSchedule *) override
    {
        return TAheadDecision::None;
    }
    bool ExecuteCreditSelect(TCreditsList *, TDebtor *, int, int &) override { return false; }
    void ExecutePaymentsHistory(TDebtor *, TCredit *, IPaymentHistoryReportInterface *, TDataSet *,
                                IPaymentReversalInterface *, TDataSet *) override
    {
    }
    bool AskReversalReason(QString &) override { return false; }
    int RunScheduleDelayUpdate(IUpdateSchedulesDelayInterface *visitor) override
    {
        return visitor ? visitor->UpdateSchedulesDelay() : 0;
    }
    void ShowError(const QString &message) override { Told = message; }
    bool SelectDate(TDateTime &) override { return false; }
    bool SelectMonth(int &, int &) override { return false; }
    void ShowWarning(const QString &text, const QString &) override { Told = text; }
    void ShowReport(report::TReport &, const QString &) override {}
    void ExecuteGame(IDebtorsGameVisitor *) override {}
    void RunBusy(const QString &, const std::function<void()> &work) override { work(); }
    bool SelectBackup(const QList<TBackupInfo> &, QString &) override { return false; }
    void ShowStatus(const QString &text) override { Told = text; }
};

} // namespace quorvan
