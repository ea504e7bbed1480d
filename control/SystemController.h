#pragma once

#include "Access.h"

#include "BackupService.h"
#include "DataSet.h"
#include "Game.h"
#include "IDataBaseSwitcher.h"
#include "ReportService.h"
#include "ViewInterfaces.h"

#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace quorvan {

struct TDashboard;

class TDataAccessFacade;
class TReportManager;
class PadegFIO;
class TYandexMapsLauncher;

// The one object between the main window and the data: owns the debtors data set, the credits of
// the debtor under the grid cursor and the delay timer; pushes results through the two views.
class TSystemController : public QObject,
                          public IAheadVisitor,
                          public IPaymentReversalInterface,
                          public ICreditReportInterface,
                          public IPaymentHistoryReportInterface,
                          public ICreditPenaltyInterface,
                          public ICreditCashDeskInterface,
                          public IDebtorsGameVisitor {
    Q_OBJECT
public:
    static constexpr int DelayTimerInterval = 900000;

    TSystemController(TDataAccessFacade &facade, IDebtorsViewInterface *debtorsView, IDBInfoViewInterface *dbInfoView,
                      IControllerDialogs *dialogs, IDataBaseSwitcher *switcher);
    ~TSystemController() override;

    // The user the services act for: signed in at start or on "Сменить пользователя"; nobody in a
    // database without users.
    void SetActor(const TActor &actor);
    const TActor &Actor() const { return m_actor; }

    // "Файл → Сменить пользователя": a new sign-in; cancelled, the one signed in stays.
    void SwitchUser();
    // "Настройки → Пользователи…": open to anyone while the database has no users (the first one
    // is made there), to administrators afterwards.
    void ManageUsers();
    // "Журнал операций": administrators.
    void ShowAuditJournal();

    // Core operations of the main window.
    void UpdateDebtors();
    // Both ask first when the clock looks wrong (see IndexingClockQuestion); a "no" skips the run,
    // and the stale check (the timer) asks no more about the same last run.
    void UpdateSchedulesDelay();
    void UpdateSchedulesDelayIfStale();
    // The command "Проиндексировать просрочки": the same run, entered in the operations journal
    // (the runs that follow payments and the daily one are part of something else).
    void UpdateSchedulesDelayOnRequest();
    // Indexing marks every unpaid row due before today as delayed for good, so a clock set years
    // ahead marks rows that are not due yet, and one put back unmarks nothing but stamps the run
    // in the past. The question to ask before indexing at now after a run at lastRun: when now is
    // more than a year past it or more than a day before it; empty otherwise or when there was
    // no run yet.
    static QString IndexingClockQuestion(TDateTime lastRun, TDateTime now);
    static constexpr int IndexingClockYearDays = 365;
    void FilterDebtorsByName(const QString &text);
    // The list narrowed to the borrowers a passport, telephone, contract number or part of an
    // address finds (all of them again for an empty text); returns how many were found.
    int SearchDebtors(const QString &text);
    void FilterDebtorsByKind(int index);
    void ConnectToDataBase(const QString &fileName);
    void ConnectToHistoryDataBase(int index);

    // Backups of the open file in the "Backups" folder beside it. The daily copy follows the
    // daily delay indexing; it never stops work, a failure is told in the status bar.
    void SetBackupKeep(int keep) { m_backupKeep = keep; }
    // The daily copy is made in the background through a connection of its own, told in the
    // status bar when it starts and when it is done; the window stays usable meanwhile.
    void MakeDailyBackupIfDue();
    TBackgroundBackup &DailyBackup() { return m_dailyBackup; }
    // A copy now, into the folder the user picks, with a progress bar.
    void MakeBackup();
    // From the copies beside the database or a copy file opened from any folder.
    void RestoreFromBackup();

    // Debtor, credit and company workflows; "index" is a position in Credits().
    void AddDebtor();
    void EditDebtor();
    void DeleteDebtor();
    void AddCredit();
    void ShowCredit(int index);
    void DeleteCredit(int index);
    void EditCompanyInfo();
    void ShowAboutForm();

    // Payments; "index" is a position in Credits() (−1: none chosen yet).
    void ShowCreditPaymentsHistory(int index);
    void MakeDebtorPayment(int index);
    void MakeCreditPayment(int index);
    bool ChooseDebtorCredit(TDebtor *debtor, TCredit *credit, int index);
    void TakeDebtorPayment(TDebtor *debtor, int index);
    void TakePayment(TDebtor *debtor, TCredit *credit);
    // IAheadVisitor: asks the decision; the payment dialog returns it with the payment.
    TAheadDecision DecideAhead(TCredit *credit, TPaymentScheduleItem *row, Currency aheadSum) override;
    void PenaltyOwed(const TCredit &credit, Currency &pastDue, Currency &unpaidPenalty) override;
    // IPaymentReversalInterface
    bool ReversePayment(int paymentId) override;
    QString ReversalRefusal() override;
    QString RightRefusal(TRight right) override;

    // Reports. Both services are lent by the application; without a report manager the automatic
    // prints after a new credit or a payment are skipped and the report commands refuse.
    void SetReportServices(TReportManager *reports, PadegFIO *padeg);
    void BuildDebtorsForDateReport();
    void BuildAllInsolventReport();
    void BuildPaymentsForDateReport();
    void BuildStatisticsReport();
    void BuildMonthForecastReport();
    // The portfolio at risk on a chosen day, today unless the user picks another.
    void BuildPortfolioAtRiskReport();
    // Saved for a spreadsheet (.xlsx or .csv, by the name the user gives): the borrowers list as
    // shown, the current borrower's credits, a whole table of the office with a progress bar
    // ("debtors", "credits", "schedule", "payments"), a credit's schedule, and a report's data.
    void SaveDebtorsForSpreadsheet();
    void SaveCreditsForSpreadsheet();
    void ExportOfficeTable(const QString &table);
    void SaveScheduleForSpreadsheet(const TCredit &credit, const TPaymentSchedule &schedule) override;
    void SavePaymentsForSpreadsheet(TDataSet *payments) override;
    void SaveReportTable(const TReportData &data);
    // "Импорт должников и кредитов…": the import window over this database, the list reread after.
    void ImportDebtorsAndCredits();
    // The statements name one contract of the current debtor: the credit at "index" in Credits()
    // when given, else the one credit not paid off, else the one the user picks among several;
    // with none left, the number and date are left blank to be written in by hand.
    void BuildAheadStatementReport(int index = -1);
    void BuildRespiteStatementReport(int index = -1);
    void PrintCreditSchedule(int creditId) override;
    void PrintCreditContract(int creditId) override;
    void PrintExpenseOrder(int creditId) override;
    // "Кассовый отчёт за день" for a chosen day, today unless the user picks another.
    void BuildCashDayReport();
    // ICreditCashDeskInterface
    TCreditLimits CreditLimits() override;
    void SaveCreditLimits(const TCreditLimits &limits) override;
    TCashDeskStaff CashDeskStaff() override;
    void SaveCashDeskStaff(const TCashDeskStaff &staff) override;
    TCreditCost StoredCreditCost(const TCredit &credit) override;
    std::optional<TCreditIssue> StoredCreditIssue(int creditId) override;
    // ICreditPenaltyInterface
    TPenaltySettings PenaltySettings() override;
    void SavePenaltySettings(const TPenaltySettings &settings) override;
    TPenaltyState CreditPenalty(int creditId) override;
    void SetCreditPenaltyTerms(int creditId, const TPenaltyTerms &terms) override;
    void WaiveCreditPenalty(int creditId, Currency amount, const QString &reason) override;
    void PrintPenaltyStatement(int creditId) override;
    // The debtors grid's "Пени, руб." cell of a borrower: the unpaid penalties of his credits from
    // their stored totals, blank when none.
    QString DebtorPenaltyText(int debtorId);
    // Unpaid penalties of one credit for its row in the credits list; empty when none.
    QString CreditPenaltyText(int creditId);
    void PrintPaymentsHistory(TDataSet *payments) override;
    void PrintPaymentsHistory(TDataSet *payments, const QStringList *variables);
    void PrintPaymentOrder(int paymentId) override;
    static QString GetMonthNameInPrepositional(int month);
    QString GetMonthPaymentForecastText(int month, int year);
    // The guessing game and the map search (extras); the launcher is lent by the application.
    void PlayGame();
    // IDebtorsGameVisitor: a random debtor (scanning upwards from a random ID) and one of its credits.
    bool GetRandomDebtorCredit(TDebtor *debtor, TCredit *credit) override;
    void OpenMap();
    // The summary window's figures as of now, and the borrower it asks for shown in the list.
    TDashboard Dashboard();
    void OpenDebtor(int debtorId);
    void SetMapLauncher(TYandexMapsLauncher *launcher) { m_mapLauncher = launcher; }

    // Inner operations.
    void ReopenDebtors();
    void LocateDebtor(TDataSet *dataSet, int debtorId);
    bool ReadCurrentDebtor(TDataSet *dataSet, TDebtor *debtor) const;
    int GetCurrentDebtorID(TDataSet *dataSet) const;
    void LoadCurrentDebtorCredits(TDataSet *dataSet);
    void ShowCurrentDebtor();
    void RefreshDataBaseInfo();
    void DebtorsAfterScroll(TDataSet *dataSet);

    const TCreditsList &Credits() const { return m_credits; }
    QTimer &DelayTimer() { return m_delayTimer; }

    // While an operation has a modal dialog open, a delay-timer tick waits for it to end, so the
    // credits a dialog works on are never reloaded under it.
    class TOperationGuard {
    public:
        explicit TOperationGuard(TSystemController &controller);
        ~TOperationGuard();
        TOperationGuard(const TOperationGuard &) = delete;
        TOperationGuard &operator=(const TOperationGuard &) = delete;

    private:
        TSystemController &m_controller;
    };

private:
    // The debtor editor, again while the debtor matches another stored one and the user does not
    // confirm saving it anyway; false when the editor was cancelled.
    bool EditDebtorUntilConfirmed(TDebtor *debtor, TDebtorEditorMode mode);
    // Re-reads or re-filters the debtors list (the change), keeping the current debtor when it is
    // still listed, with one refresh of the views afterwards.
    void refreshDebtors(const std::function<void()> &change);
    void delayTimerTick();
    // Whether indexing may run after the last run given: asks when the clock looks wrong.
    bool confirmIndexingClock(TDateTime lastRun);
    void runScheduleDelayUpdate();
    // Tells the window who is signed in.
    void showActor();
    void ShowReport(const TReportData &data);
    TReportService ReportService();
    void BuildStatementReport(const QString &name, int index);

    TDataAccessFacade &m_facade;
    IDebtorsViewInterface *m_debtorsView;
    IDBInfoViewInterface *m_dbInfoView;
    IControllerDialogs *m_dialogs;
    IDataBaseSwitcher *m_switcher;
    // The schedule report behind the credit editor's print button; none until reports are wired.
    ICreditReportInterface *m_creditReports = nullptr;
    // Terms set or penalty waived in the credit viewer now open.
    bool m_penaltiesChanged = false;
    IPaymentHistoryReportInterface *m_historyReports = nullptr;
    TReportManager *m_reports = nullptr;
    PadegFIO *m_padeg = nullptr;
    TYandexMapsLauncher *m_mapLauncher = nullptr;
    // Seeded once: rounds picked in quick succession must not repeat one another.
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
    std::unique_ptr<TDataSet> m_debtors;
    TCreditsList m_credits;
    QTimer m_delayTimer;
    int m_busy = 0;
    bool m_tickPending = false;
    // The last run the user would not index after because of the clock; not asked again by the timer.
    std::optional<TDateTime> m_clockRefusedAfter;
    bool m_inReopen = false;
    int m_backupKeep = TBackupManager::DefaultKeep;
    TBackgroundBackup m_dailyBackup;
    TActor m_actor;
};

} // namespace quorvan
