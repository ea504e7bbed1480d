/*
 * Lets a test play a user's session with the controller. SystemControllerTest fills an office with
 * six debtors, and make() hands the controller one FakeViews object in all three of its view
 * roles. A test sets the answers in views, runs a controller action and then reads the counters,
 * lists and copies that the callbacks left there. The facade is shared with the controller, so a
 * test can add rows or make the engine refuse them in between. EngineControllerTest moves the
 * whole set-up to a server database by overriding one function.
 */
#pragma once

#include "IndexingService.h"
#include "ServerDatabase.h"

// The controller without windows: a recording window and scripted dialogs over a temporary office.

#include "DataAccessFacade.h"
#include "PaymentService.h"
#include "Query.h"
#include "Report.h"
#include "SchemaScript.h"
#include "SystemController.h"

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace quorvan::test {

// Records what the controller pushes to the window.
struct FakeViews : IDebtorsViewInterface, IDBInfoViewInterface, IControllerDialogs {
    // Borrowed from the controller and null until it pushes a data set. Reads go through the
    // pointer, so they show the rows as they are at that moment.
    TDataSet *dataSet = nullptr;
    std::vector<int> creditIds;
    TDebtor shown;
    QString fileName;
    QString companyName;
    int indexingRuns = 0;
    int debtorShows = 0;

    void SetDebtorsDataSet(TDataSet *ds) override { dataSet = ds; }
    int officeChanges = 0;
    void OfficeChanged() override { ++officeChanges; }
    void ShowCredits(const TCreditsList *credits) override
    {
        // Each call replaces the last list. Only the IDs are kept, so nothing here depends on how
        // long the credits live.
        creditIds.clear();
        for (const auto &c : *credits) {
            creditIds.push_back(c->GetID());
        }
    }
    void ShowDebtor(const TDebtor *debtor) override
    {
        ++debtorShows;
        // Just the ID, surname and city are copied; the other fields of shown keep their defaults
        // and say nothing about the debtor.
        shown.SetID(debtor->GetID());
        shown.Surname = debtor->Surname;
        shown.City = debtor->City;
    }
    void ShowDataBaseInfo(const QString &file, const TCompany *company) override
    {
        fileName = file;
        // A null company is accepted and recorded as an empty name.
        companyName = company ? company->CompanyName : QString();
    }
    int RunScheduleDelayUpdate(IUpdateSchedulesDelayInterface *visitor) override
    {
        ++indexingRuns;
        // Runs the update at once, in the caller's thread, and passes its result back unchanged.
        return visitor->UpdateSchedulesDelay();
    }
    void ShowError(const QString &) override {}

    // The dialogs as a test plays them: each answer is a function of what the dialog is given;
    // without one the dialog is cancelled.
    std::function<bool(TDebtor *, TDebtorEditorMode)> debtorEditor;
    std::function<bool(TDebtor *, TCredit *, ICreditReportInterface *, TCreditEditorMode, TPaymentSchedule *)>
        creditEditor;
    std::function<bool(const QString &)> deletion;
    std::function<bool(TCompany *)> companySettings;
    QStringList questions;
    // One answer for every question of a test; the texts asked are collected in questions.
    bool questionAnswer = false;

    bool ExecuteDebtorEditor(TDebtor *debtor, TDebtorEditorMode mode) override
    {
        // An empty std::function tests false, so without a script the call is skipped, where
        // calling it would throw, and the dialog counts as cancelled.
        return debtorEditor && debtorEditor(debtor, mode);
    }
    bool ExecuteCreditEditor(TDebtor *debtor, TCredit *credit, ICreditReportInterface *reports, TCreditEditorMode mode,
                             TPaymentSchedule *schedule, TNewCreditChoices * = nullptr) override
    {
        // The new-credit choices are not passed to the script, so they stay as the caller set
        // them.
        return creditEditor && creditEditor(debtor, credit, reports, mode, schedule);
    }
    bool ConfirmDeletion(const QString &alertText) override { return deletion && deletion(alertText); }
    bool ExecuteCompanySettings(TCompany *company) override { return companySettings && companySettings(company); }
    bool AskQuestion(const QString &text, const QString &) override
    {
        questions << text;
        return questionAnswer;
    }
    void ShowAbout() override {}
    QStringList notices;
    void ShowNotice(const QString &text, const QString &) override { notices << text; }

    std::function<bool(TCredit *, TPaymentScheduleItem *, TPaymentHistoryItem *, TPaymentHistoryItem *,
                       IAheadVisitor *)>
        paymentForm;
    std::function<TAheadDecision(TCredit *, TPaymentScheduleItem *, Currency, TPaymentSchedule *)> aheadDecision;
    // The answer the ahead question last got during the payment dialog; the dialog returns it.
    TAheadDecision aheadAnswer = TAheadDecision::None;
    std::function<bool(TCreditsList *, int, int &)> creditSelect;
    int historyShown = 0;

    TAheadDecision ExecutePaymentForm(TDebtor *, TCredit *credit, TPaymentScheduleItem *row, Currency,
                                      TPaymentHistoryItem *payment, TPaymentHistoryItem *lastPayment,
                                      IAheadVisitor *visitor) override
    {
        // Set before the form runs, because the script may reach the ahead question through the
        // visitor, and ExecuteAheadDecision then overwrites it. If the question is never asked, an
        // accepted payment returns KeepAdvance. A cancelled form returns None whatever was
        // answered meanwhile.
        aheadAnswer = TAheadDecision::KeepAdvance;
        if (!paymentForm || !paymentForm(credit, row, payment, lastPayment, visitor)) {
            return TAheadDecision::None;
        }
        return aheadAnswer;
    }
    TAheadDecision ExecuteAheadDecision(TCredit *credit, TPaymentScheduleItem *row, Currency ahead,
                                        TPaymentSchedule *schedule) override
    {
        aheadAnswer = aheadDecision ? aheadDecision(credit, row, ahead, schedule) : TAheadDecision::None;
        return aheadAnswer;
    }
    bool ExecuteCreditSelect(TCreditsList *credits, TDebtor *, int preselected, int &selected) override
    {
        // Starts as no selection, so a script that accepts without choosing reports -1.
        selected = -1;
        return creditSelect && creditSelect(credits, preselected, selected);
    }
    std::function<void(IPaymentReversalInterface *, TDataSet *)> paymentsHistory;
    QString reversalReason;
    void ExecutePaymentsHistory(TDebtor *, TCredit *, IPaymentHistoryReportInterface *, TDataSet *payments,
                                IPaymentReversalInterface *reversal, TDataSet *) override
    {
        ++historyShown;
        if (paymentsHistory) {
            paymentsHistory(reversal, payments);
        }
    }
    bool AskReversalReason(QString &reason) override
    {
        reason = reversalReason;
        // An empty reason stands for a cancelled dialog, which is also the state a test starts in.
        return !reason.isEmpty();
    }

    // Backups: the busy window counts its runs; the copy chooser answers from backupChoice (none:
    // cancelled) and keeps the list it was offered.
    int busyRuns = 0;
    QList<TBackupInfo> backupsOffered;
    std::function<QString(const QList<TBackupInfo> &)> backupChoice;
    QStringList statusLines;
    void RunBusy(const QString &, const std::function<void()> &work) override
    {
        ++busyRuns;
        // The work is finished when this returns, and an exception from it reaches the controller
        // directly.
        work();
    }
    bool SelectBackup(const QList<TBackupInfo> &copies, QString &chosen) override
    {
        backupsOffered = copies;
        chosen = backupChoice ? backupChoice(copies) : QString();
        return !chosen.isEmpty();
    }
    void ShowStatus(const QString &text) override { statusLines << text; }
    // The folder chooser answers backupFolder (empty: cancelled; unset: the folder offered).
    std::optional<QString> backupFolder;
    QString backupFolderOffered;
    bool AskBackupFolder(QString &folder) override
    {
        backupFolderOffered = folder;
        // Three outcomes: unset keeps the folder offered, a text replaces it, and an empty text
        // makes the result false, which means cancelled.
        if (backupFolder) {
            folder = *backupFolder;
        }
        return !folder.isEmpty();
    }
    // Progress runs keep the last (done, total) reported.
    int progressRuns = 0;
    // The pair (-1, -1) means no progress was reported yet, which differs from a report of (0, 0).
    std::pair<qint64, qint64> lastProgress{-1, -1};
    void RunWithProgress(const QString &,
                         const std::function<void(const std::function<bool(qint64, qint64)> &)> &work) override
    {
        ++progressRuns;
        // Each report overwrites the last one and is always answered with true.
        work([this](qint64 done, qint64 total) {
            lastProgress = {done, total};
            return true;
        });
    }

    // Reports: the choosers answer from these (none: cancelled); a shown report is kept as its
    // pages' texts, so a test reads what the paper would say.
    std::optional<TDateTime> chosenDate;
    // Month first, then year.
    std::optional<std::pair<int, int>> chosenMonth;
    TDateTime dateOffered = 0;
    QStringList warnings;
    struct ShownReport {
        QString name;
        QStringList pages; // each page's texts, one per line
        QStringList unresolved;
        QStringList layoutWarnings;
    };
    std::vector<ShownReport> reports;

    bool SelectDate(TDateTime &date) override
    {
        // Kept before the answer is looked at, so the date offered can be checked for a cancelled
        // dialog too.
        dateOffered = date;
        if (!chosenDate) {
            return false;
        }
        date = *chosenDate;
        return true;
    }
    bool SelectMonth(int &month, int &year) override
    {
        if (!chosenMonth) {
            return false;
        }
        month = chosenMonth->first;
        year = chosenMonth->second;
        return true;
    }
    void ShowWarning(const QString &text, const QString &caption) override
    {
        // Stored as caption and text with a bar between them, so one comparison covers both.
        warnings << caption + QLatin1Char('|') + text;
    }
    void ShowReport(report::TReport &prepared, const QString &name) override
    {
        // The report belongs to the caller, so its texts are copied into plain strings that a test
        // can read after the report is gone.
        ShownReport shown;
        shown.name = name;
        for (const auto &page : prepared.Prepared().pages) {
            QStringList texts;
            for (const auto &item : page.items) {
                // Other drawing items carry no text to compare and are left out; the texts stay in
                // the order in which the page holds them.
                if (item.type == report::TDrawItem::Type::Text) {
                    texts << item.text;
                }
            }
            shown.pages << texts.join(QLatin1Char('\n'));
        }
        shown.unresolved = prepared.Prepared().unresolvedNames;
        shown.layoutWarnings = prepared.Prepared().warnings;
        reports.push_back(shown);
    }

    // The game window as a test plays it: the visitor it was given.
    std::function<void(IDebtorsGameVisitor *)> game;
    void ExecuteGame(IDebtorsGameVisitor *visitor) override
    {
        if (game) {
            game(visitor);
        }
    }
};

// Members are destroyed in reverse order: views, then the facade with its connection, and the
// temporary directory last, so a database file is closed before it is removed.
class SystemControllerTest : public ::testing::Test {
protected:
    // A workflow test that runs on both engines says so by its parameter.
    virtual bool onServer() const { return false; }

    // gtest calls SetUp after the object is fully constructed, so onServer() already answers for
    // the derived class.
    void SetUp() override
    {
        if (onServer()) {
            path = NewServerDatabase();
        } else {
            path = dir.filePath(QStringLiteral("office.qdb"));
            CreateEmptyDatabase(path);
        }
        facade.Connection.Open(path);
        // A fixed moment makes everything that depends on today's date repeatable.
        Clock::SetNow(QDateTime(QDate(2009, 3, 10), QTime(9, 0)));
        // Stored as the office types them: a capital first letter, small letters after it.
        for (const char *surname : {"Иванов", "Ильин", "Петров", "Smith", "smirnov", "Яковлев"}) {
            TDebtor d;
            d.Surname = QString::fromUtf8(surname);
            d.City = QStringLiteral("Тула");
            facade.InsertDebtor(&d);
        }
    }
    void TearDown() override
    {
        // The clock is shared by the whole process, so a fixed time left behind would reach the
        // next test.
        Clock::SetNow(std::nullopt);
        if (onServer()) {
            // The server does not drop a database that still has a connection, so ours is closed
            // first.
            facade.Connection.Close();
            DropServerDatabase(path);
        }
    }

    // Makes the engine refuse every row of a table at a moment ("BEFORE DELETE"), until stopped.
    void refuse(const char *when, const char *table)
    {
        // SQLite takes the refusal as the trigger's own body, while PostgreSQL triggers must call
        // a function. The trigger name is fixed, so only one refusal can stand at a time in a file
        // database.
        const QString sql =
            onServer() ? QStringLiteral("CREATE TRIGGER Refuse %1 ON %2 FOR EACH ROW EXECUTE FUNCTION Refused()")
                       : QStringLiteral("CREATE TRIGGER Refuse %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The function has to exist before the trigger that names it; OR REPLACE lets a test
        // refuse more than once.
        if (onServer()) {
            TQuery(facade.Connection, {QStringLiteral("CREATE OR REPLACE FUNCTION Refused() RETURNS trigger LANGUAGE "
                                                      "plpgsql AS 'BEGIN RAISE EXCEPTION ''refused''; END'")})
                .Exec();
        }
        TQuery(facade.Connection, {sql.arg(QLatin1String(when), QLatin1String(table))}).Exec();
    }
    void stopRefusing(const char *table)
    {
        // PostgreSQL needs the table to find a trigger, SQLite finds it by name alone. The helper
        // function stays in the server database until that is dropped.
        TQuery(facade.Connection, {onServer() ? QStringLiteral("DROP TRIGGER Refuse ON %1").arg(QLatin1String(table))
                                              : QStringLiteral("DROP TRIGGER Refuse")})
            .Exec();
    }

    std::unique_ptr<TSystemController> make()
    {
        // The controller gets the addresses of the fixture's members, so it must not outlive the
        // test.
        return std::make_unique<TSystemController>(facade, &views, &views, &views, nullptr);
    }
    QStringList surnames()
    {
        QStringList list;
        // Keeps the order of the data set, so a test can check sorting as well as content. The
        // controller must have pushed a data set before.
        for (int i = 0; i < views.dataSet->RecordCount(); ++i) {
            list << views.dataSet->Value(i, views.dataSet->FieldIndex(QStringLiteral("Surname"))).AsString();
        }
        return list;
    }
    // Stores a credit over two months with a single schedule row, due 11.03.2009, one day after
    // the fixture's fixed date. Its 500 rubles are entered both as the annuity and as the sum
    // still to be paid.
    void addCreditWithActiveDelay(int debtorId)
    {
        TCredit c;
        c.CreditSize = Currency::fromRubles(1000);
        c.CreditPeriod = 2;
        c.YearPercent = 10;
        c.PaymentDay = 11;
        c.ContractDate = DateToDateTime(QDate(2009, 2, 1));
        // Comes before the schedule row, which needs the credit's ID.
        facade.InsertCredit(debtorId, &c);
        TPaymentScheduleItem row;
        row.PaymentDate = DateToDateTime(QDate(2009, 3, 11));
        row.Annua = row.MustBePaymentSum = Currency::fromRubles(500);
        facade.InsertScheduleRow(c.GetID(), &row);
    }

    QTemporaryDir dir;
    QString path;
    TDataAccessFacade facade;
    FakeViews views;
};

// The same workflow on a database file and on a database on the test server.
class EngineControllerTest : public SystemControllerTest, public ::testing::WithParamInterface<bool> {
protected:
    // The parameter is the engine: false for a file, true for the server.
    bool onServer() const override { return GetParam(); }
};

// Runs each test of the suite twice and ends its name with File or Server, so a failure shows
// which engine it belongs to.
#define QUORVAN_WORKFLOWS_ON_BOTH_ENGINES(Suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        Engines, Suite, ::testing::Values(false, true),                                                                \
        [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Server" : "File"; })

} // namespace quorvan::test
