// The main window driven through its own controls and actions, on real database files in a
// temporary settings folder.

#include "MainForm.h"

#include "ConstraintedEdit.h"
#include "CreditSelectForm.h"
#include "DashboardForm.h"
#include "DebtorsTableModel.h"
#include "DynamicMainMenu.h"
#include "MessageBox.h"
#include "NoHScrollTreeView.h"
#include "PenaltyService.h"
#include "PortfolioService.h"
#include "Query.h"
#include "QuorvanApplication.h"
#include "SchemaScript.h"
#include "SignInForm.h"
#include "UserService.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QSet>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace quorvan;

namespace {

const QDateTime kNow(QDate(2009, 3, 10), QTime(9, 0));

class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        qputenv("APPDATA", QFile::encodeName(dir.path()));
        settingsFolder = dir.path() + QStringLiteral("/Tarnwick/Quorvan/1.0/");
        ASSERT_TRUE(QDir().mkpath(settingsFolder));
        Clock::SetNow(kNow);
        MessageBox::shownTexts().clear();
    }

    void TearDown() override
    {
        app.reset();
        form.reset();
        Clock::SetNow(std::nullopt);
        qunsetenv("APPDATA");
        QApplication::clipboard()->clear();
    }

    // The running program's facade, or before the start the one that fills the files.
    TDataAccessFacade &facade() { return app ? app->Facade() : filler; }

    // A new database file, left open on the facade for filling. Indexed "now" unless told
    // otherwise, so the start does not re-mark the flags a test has set by hand.
    QString makeDatabase(const QString &name, bool indexedNow = true)
    {
        const QString path = dir.filePath(name);
        CreateEmptyDatabase(path);
        facade().Connection.Open(path);
        if (indexedNow) {
            facade().InsertDataBaseState(Clock::Now());
        }
        return path;
    }

    void writeFile(const QString &name, const QByteArray &content)
    {
        QFile file(settingsFolder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // As a user who has worked with `path` last; the window then opens it without asking.
    bool startOn(const QString &path)
    {
        writeFile(QStringLiteral("Settings.ini"),
                  "[DataSourceConnectionString]\r\nConnectionString=" + QFile::encodeName(path) + "\r\n");
        facade().Connection.Close();
        app.reset();
        form = std::make_unique<TMainForm>();
        app = std::make_unique<TQuorvanApplication>(*form);
        const bool started = app->StartUp();
        if (started) {
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
        return started;
    }

    int addDebtor(const QString &surname, const QString &name = QString(), const QString &patronymic = QString())
    {
        TDebtor d;
        d.Surname = surname;
        d.SetName(name);
        d.PatronymicName = patronymic;
        facade().InsertDebtor(&d);
        return d.GetID();
    }

    // A credit with one schedule row per flag pair; the database derives the delay counts.
    int addCredit(int debtorId, const std::vector<std::pair<int, int>> &flags,
                  Currency full = Currency::fromRubles(1000), Currency paid = Currency())
    {
        TCredit c;
        c.CreditSize = c.FullMustBePaymentSum = full;
        c.CreditPeriod = std::max<int>(1, int(flags.size()));
        c.YearPercent = 12;
        c.PaymentDay = 5;
        c.ContractNumber = QStringLiteral("Д-%1").arg(debtorId);
        c.ContractDate = DateToDateTime(QDate(2008, 6, 1));
        facade().InsertCredit(debtorId, &c);
        int month = 0;
        for (const auto &[wasDelay, activeDelay] : flags) {
            TPaymentScheduleItem row;
            row.PaymentDate = DateToDateTime(QDate(2008, 7, 5).addMonths(month++));
            row.Annua = row.MustBePaymentSum = Currency::fromRubles(100);
            facade().InsertScheduleRow(c.GetID(), &row);
            const int scheduleId = facade().GetLastInsertRowID();
            TQuery q(facade().Connection, {QStringLiteral("UPDATE PaymentSchedule SET WasDelay = :W, ActiveDelay = :A"
                                                          " WHERE ScheduleID = :ID")});
            q.BindInteger("W", wasDelay);
            q.BindInteger("A", activeDelay);
            q.BindInteger("ID", scheduleId);
            q.Exec();
        }
        if (paid.raw() != 0) {
            TPaymentHistoryItem p;
            p.PaymentDate = Clock::Now();
            p.PaymentSum = paid;
            facade().InsertPayment(c.GetID(), &p);
        }
        return c.GetID();
    }

    void sql(const QString &statement)
    {
        TQuery q(facade().Connection, {statement});
        q.Exec();
    }

    TDataSet *dataSet() const { return form->DebtorsModel->DataSet(); }

    QStringList gridColumn(const QString &caption) const
    {
        QAbstractItemModel *model = form->DBGrid1->model();
        int column = -1;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->headerData(c, Qt::Horizontal).toString() == caption) {
                column = c;
            }
        }
        EXPECT_GE(column, 0) << caption.toStdString();
        QStringList values;
        for (int r = 0; r < model->rowCount(); ++r) {
            values << model->index(r, column).data().toString();
        }
        return values;
    }
    QStringList surnames() const { return gridColumn(QStringLiteral("Фамилия")); }

    // The grid's current row, as the user sees it and as the controller's data set holds it.
    QString currentSurname() const
    {
        const int row = form->DBGrid1->currentIndex().row();
        EXPECT_EQ(row, dataSet()->RecNo()) << "grid and data set disagree on the current row";
        return dataSet()->FieldByName(QStringLiteral("Surname")).AsString();
    }

    void clickGridRow(int row)
    {
        QTableView *grid = form->DBGrid1;
        grid->scrollTo(grid->model()->index(row, 1));
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // The details tree as text: roots with their children indented; collapsed roots marked.
    QStringList detailsTree() const
    {
        QStringList lines;
        QStandardItemModel *model = form->DebtorsTreeModel;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex root = model->index(r, 0);
            lines << root.data().toString()
                         + (form->DebtorsTreeView->isExpanded(root) ? QString() : QStringLiteral(" [-]"));
            for (int c = 0; c < model->rowCount(root); ++c) {
                lines << QStringLiteral("  ") + model->index(c, 0, root).data().toString();
            }
        }
        return lines;
    }

    // Key by key, as the keyboard sends them (QTest::keyClicks knows only ASCII keys).
    static void typeText(QWidget *widget, const QString &text)
    {
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(ch.toUpper().unicode()), QString(ch), Qt::NoModifier);
        }
    }
    void typeIntoNameFilter(const QString &text)
    {
        form->NameFilterEdit->setFocus();
        typeText(form->NameFilterEdit, text);
    }

    QTemporaryDir dir;
    QString settingsFolder;
    TDataAccessFacade filler;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TQuorvanApplication> app;
};

} // namespace

TEST_F(MainFormTest, StartOpensTheStoredDatabaseAndFillsTheWindow)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    TCompany company;
    company.CompanyName = QStringLiteral("ООО «Займ»");
    facade().SaveCompany(&company);
    addDebtor(QStringLiteral("Петров"), QStringLiteral("Пётр"));
    const int first = addDebtor(QStringLiteral("Алексеев"), QStringLiteral("Алексей"));
    addCredit(first, {{0, 0}});
    ASSERT_TRUE(startOn(path));

    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Кворван"));
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Алексеев"), QStringLiteral("Петров")}));
    EXPECT_EQ(currentSurname(), QStringLiteral("Алексеев"));
    EXPECT_EQ(form->CreditsListView->topLevelItemCount(), 1);
    EXPECT_EQ(detailsTree().value(1), QStringLiteral("  Алексеев Алексей "));
    EXPECT_EQ(form->StatusPanel0->text(), QStringLiteral("База: ") + path);
    EXPECT_EQ(form->StatusPanel1->text(), QStringLiteral("Фирма: ООО «Займ»"));
    EXPECT_TRUE(form->PlayGameAction->isEnabled());
    EXPECT_TRUE(form->OpenMapAction->isEnabled());
    QStringList headers;
    for (int c = 0; c < form->DBGrid1->model()->columnCount(); ++c) {
        headers << form->DBGrid1->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(headers, (QStringList{QStringLiteral("Код"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
                                    QStringLiteral("Отчество"), QStringLiteral("Просрочек всего"),
                                    QStringLiteral("Активных просрочек"), QStringLiteral("Пени, руб.")}));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::shownTexts().join(u'|').toStdString();
}

// The credits list names the unpaid penalty of each credit, and the borrower's row their sum.
TEST_F(MainFormTest, TheCreditsListShowsEachCreditsUnpaidPenalty)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"), false);
    const int debtor = addDebtor(QStringLiteral("Пенин"));
    const int late = addCredit(debtor, {{0, 0}, {0, 0}});
    addCredit(debtor, {{0, 0}});
    TPenaltyService(facade()).SetTerms(late, {2000, 0});
    ASSERT_TRUE(startOn(path)); // the start's indexing accrues the penalty
    ASSERT_EQ(form->CreditsListView->topLevelItemCount(), 2);
    QTreeWidgetItem *header = form->CreditsListView->headerItem();
    ASSERT_EQ(header->text(9), QStringLiteral("Пени, руб."));
    const QString lateText = form->CreditsListView->topLevelItem(0)->text(9);
    EXPECT_FALSE(lateText.isEmpty());
    EXPECT_EQ(form->CreditsListView->topLevelItem(1)->text(9), QString()) << "no terms, no penalty";
    EXPECT_EQ(gridColumn(QStringLiteral("Пени, руб.")), QStringList{lateText});

    // A file already indexed today: the start refreshes nothing, and the first borrower's credits,
    // shown before the window knew its controller, still name their penalty.
    ASSERT_TRUE(startOn(path));
    ASSERT_EQ(form->CreditsListView->topLevelItemCount(), 2);
    EXPECT_EQ(form->CreditsListView->topLevelItem(0)->text(9), lateText);
}

// What the office received at a glance: the sum of payments leaves the money paid ahead out, so
// "Досрочно" stands beside it, in the main list and in "Выбор кредита" alike.
TEST_F(MainFormTest, TheCreditsListShowsTheMoneyPaidAheadBesideThePayments)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    const int debtor = addDebtor(QStringLiteral("Досрочнов"));
    const int paid = addCredit(debtor, {{0, 0}, {0, 0}}, Currency::fromRubles(1000), Currency::fromRubles(100));
    addCredit(debtor, {{0, 0}});
    for (const char *ahead : {"150", "25.5"}) {
        TPaymentHistoryItem p;
        p.PaymentDate = Clock::Now();
        p.AheadSum = *Currency::fromStoredText(QString::fromLatin1(ahead));
        facade().InsertPayment(paid, &p);
    }
    ASSERT_TRUE(startOn(path));
    QTreeWidget *list = form->CreditsListView;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->headerItem()->text(4), QStringLiteral("Всего платежей"));
    EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("Досрочно"));
    EXPECT_EQ(list->topLevelItem(0)->text(4), Currency::fromRubles(100).toCurrencyString());
    EXPECT_EQ(list->topLevelItem(0)->text(5), (*Currency::fromStoredText(QStringLiteral("175.5"))).toCurrencyString());
    EXPECT_EQ(list->topLevelItem(1)->text(5), Currency().toCurrencyString());

    TCreditsList credits;
    facade().LoadDebtorCredits(debtor, &credits);
    TDebtor who;
    who.SetID(debtor);
    TCreditSelectForm select;
    QTimer::singleShot(0, &select, [&select] { select.reject(); });
    select.Execute(&credits, &who, -1);
    EXPECT_EQ(select.CreditListView->headerItem()->text(5), QStringLiteral("Досрочно"));
    EXPECT_EQ(select.CreditListView->topLevelItem(0)->text(5), list->topLevelItem(0)->text(5));
}

TEST_F(MainFormTest, GivingUpAtStartLeavesTheWindowUnseen)
{
    // The stored file is gone: the start asks once; No ends the program.
    MessageBox::setNextAnswer(QMessageBox::No);
    EXPECT_FALSE(startOn(dir.filePath(QStringLiteral("gone.qdb"))));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Controller(), nullptr);
    EXPECT_EQ(MessageBox::shownTexts().size(), 1);
}

// Answers the sign-in window each time it shows, a try at a time, and gives up after the last;
// the messages it showed after each wrong try land in errors.
void answerSignIn(const QList<QPair<QString, QString>> &tries, QStringList *errors)
{
    auto left = std::make_shared<QList<QPair<QString, QString>>>(tries);
    auto step = std::make_shared<std::function<void()>>();
    *step = [left, step, errors] {
        auto *form = qobject_cast<TSignInForm *>(QApplication::activeModalWidget());
        if (!form) {
            QTimer::singleShot(20, *step);
            return;
        }
        if (left->isEmpty()) {
            form->CancelAction->trigger();
            return;
        }
        const QPair<QString, QString> attempt = left->takeFirst();
        form->LoginEdit->setText(attempt.first);
        form->PasswordEdit->setText(attempt.second);
        form->OkAction->trigger();
        if (form->isVisible()) {
            *errors << form->ErrorsInfoLabel->text();
            EXPECT_TRUE(form->PasswordEdit->text().isEmpty()) << "a refused password stays in the window";
            QTimer::singleShot(0, *step);
        }
    };
    QTimer::singleShot(0, *step);
}

TEST_F(MainFormTest, ADatabaseWithUsersOpensToSomeoneSignedInAndGreysOutWhatTheRoleMayNot)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    addDebtor(QStringLiteral("Петров"), QStringLiteral("Пётр"));
    TUserService users(facade().Connection);
    const TUserRecord boss = users.AddUser(QStringLiteral("boss"), QStringLiteral("Начальникова Н. Н."), TRole::Admin,
                                           QStringLiteral("boss-pass"));
    TUserService(facade().Connection, {boss.ID, boss.Login, boss.FullName, boss.Role})
        .AddUser(QStringLiteral("kassa"), QStringLiteral("Кассова К. П."), TRole::Cashier,
                 QStringLiteral("kassa-pass"));

    QStringList errors;
    answerSignIn({}, &errors);
    EXPECT_FALSE(startOn(path)) << "giving up at the sign-in ends the program";
    EXPECT_FALSE(form->isVisible());

    answerSignIn(
        {{QStringLiteral("kassa"), QStringLiteral("wrong")}, {QStringLiteral("kassa"), QStringLiteral("kassa-pass")}},
        &errors);
    ASSERT_TRUE(startOn(path));
    EXPECT_EQ(errors, QStringList{TUserService::WrongSignInMessage});
    EXPECT_EQ(form->UserPanel->text(), QStringLiteral("Пользователь: Кассова К. П. (кассир)"));
    EXPECT_EQ(form->Controller()->Actor().Login, QStringLiteral("kassa"));
    form->UpdateActions();
    EXPECT_TRUE(form->MakeDebtorPaymentAction->isEnabled());
    const struct {
        QAction *action;
        const char *tip;
    } refused[] = {{form->DeleteDebtorAction, "Удалять заёмщиков может только администратор."},
                   {form->AddDebtorAction, "Добавлять и изменять заёмщиков может менеджер или администратор."},
                   {form->RestoreFromBackupAction, "Восстанавливать базу данных из копии может только администратор."},
                   {form->AuditJournalAction, "Журнал операций может смотреть только администратор."}};
    for (const auto &r : refused) {
        EXPECT_FALSE(r.action->isEnabled()) << r.action->objectName().toStdString();
        EXPECT_EQ(r.action->toolTip(), QString::fromUtf8(r.tip));
    }

    // "Файл → Сменить пользователя": the administrator may everything again.
    answerSignIn({{QStringLiteral("BOSS"), QStringLiteral("boss-pass")}}, &errors);
    form->SwitchUserAction->trigger();
    EXPECT_EQ(form->UserPanel->text(), QStringLiteral("Пользователь: Начальникова Н. Н. (администратор)"));
    for (const auto &r : refused) {
        EXPECT_TRUE(r.action->isEnabled()) << r.action->objectName().toStdString();
        EXPECT_NE(r.action->toolTip(), QString::fromUtf8(r.tip));
    }
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::shownTexts().join(u'|').toStdString();
}

TEST_F(MainFormTest, KindAndNameFiltersReplaceEachOther)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    // Stored as the office types them: a capital first letter, small letters after it.
    const int ivanov = addDebtor(QStringLiteral("Иванов"));
    for (const char *surname : {"Ильин", "Ивлев", "Сидоров"}) {
        addDebtor(QString::fromUtf8(surname));
    }
    addCredit(addDebtor(QStringLiteral("Петров")), {{1, 1}});
    ASSERT_TRUE(startOn(path));
    const QStringList everyone{QStringLiteral("Иванов"), QStringLiteral("Ивлев"), QStringLiteral("Ильин"),
                               QStringLiteral("Петров"), QStringLiteral("Сидоров")};
    ASSERT_EQ(surnames(), everyone);
    ASSERT_EQ(gridColumn(QStringLiteral("Активных просрочек")),
              (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
                           QStringLiteral("0")}));

    // The combo box: arrow keys choose an item as a user would.
    form->FilterComboBox->setFocus();
    QTest::keyClick(form->FilterComboBox, Qt::Key_Down);
    EXPECT_EQ(form->FilterComboBox->currentText(), QStringLiteral("Только вероятные задолжники"));
    EXPECT_EQ(surnames(), QStringList{QStringLiteral("Петров")});
    EXPECT_EQ(currentSurname(), QStringLiteral("Петров"));

    // Typing a name replaces the kind filter as soon as the window gets to it.
    typeIntoNameFilter(QStringLiteral("и"));
    QTRY_COMPARE_WITH_TIMEOUT(surnames().size(), 3, 3000);
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Ивлев"), QStringLiteral("Ильин")}));
    EXPECT_EQ(currentSurname(), QStringLiteral("Иванов"));
    EXPECT_EQ(detailsTree().value(1), QStringLiteral("  Иванов  "));
    // Passing through the combo box without changing it is no choice of a filter kind.
    form->FilterComboBox->setFocus();
    form->DBGrid1->setFocus();
    EXPECT_EQ(surnames().size(), 3) << "the name filter was replaced by a focus change";

    // Every typed letter counts, in any case.
    typeIntoNameFilter(QStringLiteral("В"));
    QTRY_COMPARE_WITH_TIMEOUT(surnames().size(), 2, 3000);
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Ивлев")}));
    typeIntoNameFilter(QStringLiteral("x"));
    QTRY_COMPARE_WITH_TIMEOUT(surnames().size(), 0, 3000);
    EXPECT_EQ(form->CreditsListView->topLevelItemCount(), 0);
    EXPECT_EQ(detailsTree(), (QStringList{QStringLiteral("ФИО [-]"), QStringLiteral("Паспорт [-]"),
                                          QStringLiteral("Адресс [-]"), QStringLiteral("Телефоны [-]")}));

    form->NameFilterEdit->clear();
    QTRY_COMPARE_WITH_TIMEOUT(surnames(), everyone, 3000);

    // The kind filter again, then the same kind chosen once more: the list is reread. The box is
    // a list only: typing picks an item, never leaves text of its own.
    form->FilterComboBox->setFocus();
    QTest::keyClick(form->FilterComboBox, Qt::Key_Up);
    QTest::keyClick(form->FilterComboBox, Qt::Key_Down);
    ASSERT_EQ(surnames(), QStringList{QStringLiteral("Петров")});
    EXPECT_EQ(form->FilterComboBox->lineEdit(), nullptr);
    QTest::keyClicks(form->FilterComboBox, QStringLiteral("50000"));
    EXPECT_EQ(form->FilterComboBox->currentText(), QStringLiteral("Только вероятные задолжники"));
    addCredit(ivanov, {{0, 1}});
    emit form->FilterComboBox->activated(1);
    EXPECT_EQ(surnames(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("Петров")}));

    QTest::keyClick(form->FilterComboBox, Qt::Key_Up); // back to "Не задан"
    QTest::keyClick(form->FilterComboBox, Qt::Key_Up);
    EXPECT_EQ(form->FilterComboBox->currentText(), QStringLiteral("Не задан"));
    EXPECT_EQ(surnames(), everyone);
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::shownTexts().join(u'|').toStdString();
}

TEST_F(MainFormTest, KeyboardReachesEveryCommandAndTabLeavesTheGrid)
{
    ASSERT_TRUE(startOn(makeDatabase(QStringLiteral("office.qdb"))));
    addDebtor(QStringLiteral("Иванов"));
    // One underlined letter per caption, none twice on one menu level; the recent files keep theirs.
    std::function<void(const QList<QAction *> &, const QString &)> check = [&](const QList<QAction *> &actions,
                                                                               const QString &where) {
        QSet<QChar> seen;
        for (const QAction *a : actions) {
            if (a->isSeparator() || a->text().isEmpty()) {
                continue;
            }
            const int at = a->text().indexOf(u'&');
            ASSERT_GE(at, 0) << where.toStdString() << ": " << a->text().toStdString();
            const QChar letter = a->text().at(at + 1).toLower();
            EXPECT_FALSE(seen.contains(letter)) << where.toStdString() << ": " << a->text().toStdString();
            seen.insert(letter);
            if (a->menu() && a->menu()->objectName() != QLatin1String("HistoryMenuItem")) {
                check(a->menu()->actions(), a->text());
            }
        }
    };
    check(form->MainMenu->actions(), QStringLiteral("menu bar"));

    const struct {
        QAction *action;
        QKeySequence key;
    } keys[] = {
        {form->MakeDebtorPaymentAction, QKeySequence(Qt::Key_F9)},
        {form->AddDebtorAction, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {form->AddCreditAction, QKeySequence(Qt::CTRL | Qt::Key_K)},
        {form->UpdateAction, QKeySequence(Qt::Key_F5)},
    };
    for (const auto &k : keys) {
        EXPECT_EQ(k.action->shortcut(), k.key) << k.action->objectName().toStdString();
    }

    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->DBGrid1->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->DBGrid1);
    QTest::keyClick(form->DBGrid1, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), form->DBGrid1) << "Tab walked inside the grid";
}

TEST_F(MainFormTest, RecentDatabaseMenuSwitchesFiles)
{
    const QString second = makeDatabase(QStringLiteral("second.qdb"));
    addDebtor(QStringLiteral("Борисов"));
    TCompany company;
    company.CompanyName = QStringLiteral("Второй офис");
    facade().SaveCompany(&company);
    facade().Connection.Close();
    const QString first = makeDatabase(QStringLiteral("first.qdb"));
    addDebtor(QStringLiteral("Алексеев"));
    const QString gone = dir.filePath(QStringLiteral("gone.qdb"));
    writeFile(QStringLiteral("DBHistory.txt"), QFile::encodeName(gone) + "\r\n" + QFile::encodeName(second) + "\r\n"
                                                   + QFile::encodeName(first) + "\r\n");
    ASSERT_TRUE(startOn(first));
    ASSERT_EQ(surnames(), QStringList{QStringLiteral("Алексеев")});

    QMenu *history = form->MainMenu->findChild<QMenu *>(QStringLiteral("HistoryMenuItem"));
    ASSERT_NE(history, nullptr);
    auto item = [history](const QString &caption) -> QAction * {
        for (QAction *a : history->actions()) {
            if (a->text() == caption) {
                return a;
            }
        }
        return nullptr;
    };
    QStringList captions;
    for (QAction *a : history->actions()) {
        captions << a->text();
    }
    EXPECT_EQ(captions, (QStringList{first, second, gone})) << "newest first";

    ASSERT_NE(item(second), nullptr);
    item(second)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(surnames(), QStringList{QStringLiteral("Борисов")}, 3000);
    EXPECT_EQ(currentSurname(), QStringLiteral("Борисов"));
    EXPECT_EQ(detailsTree().value(1), QStringLiteral("  Борисов  "));
    EXPECT_EQ(form->StatusPanel0->text(), QStringLiteral("База: ") + second);
    EXPECT_EQ(form->StatusPanel1->text(), QStringLiteral("Фирма: Второй офис"));
    EXPECT_EQ(history->actions().value(0) ? history->actions().value(0)->text() : QString(), second);

    // A file that has gone: the previous database stays, the grid is reread, nothing is asked.
    ASSERT_NE(item(gone), nullptr);
    addDebtor(QStringLiteral("Васильев"));
    item(gone)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(surnames(), (QStringList{QStringLiteral("Борисов"), QStringLiteral("Васильев")}), 3000);
    EXPECT_EQ(form->StatusPanel0->text(), QStringLiteral("База: ") + second);
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::shownTexts().join(u'|').toStdString();

    QFile saved(settingsFolder + QStringLiteral("DBHistory.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QFile::encodeName(gone) + "\r\n" + QFile::encodeName(first) + "\r\n"
                                   + QFile::encodeName(second) + "\r\n");
}

TEST_F(MainFormTest, RefreshKeepsTheCurrentDebtor)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    addDebtor(QStringLiteral("Белов"));
    const int gromov = addDebtor(QStringLiteral("Громов"));
    addDebtor(QStringLiteral("Дёмин"));
    // Overdue but never indexed: "Проиндексировать просрочки" must mark it.
    TCredit credit;
    credit.CreditSize = credit.FullMustBePaymentSum = Currency::fromRubles(500);
    credit.CreditPeriod = 1;
    facade().InsertCredit(gromov, &credit);
    TPaymentScheduleItem row;
    row.PaymentDate = DateToDateTime(kNow.date().addDays(-10));
    row.MustBePaymentSum = Currency::fromRubles(500);
    facade().InsertScheduleRow(credit.GetID(), &row);
    ASSERT_TRUE(startOn(path));

    clickGridRow(1);
    ASSERT_EQ(currentSurname(), QStringLiteral("Громов"));
    ASSERT_EQ(form->CreditsListView->topLevelItemCount(), 1);

    // A new debtor sorts in before the current one: F5 shows it and stays on Громов.
    addDebtor(QStringLiteral("Аксёнов"));
    QTest::keyClick(form->DBGrid1, Qt::Key_F5);
    EXPECT_EQ(surnames().size(), 4);
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 2);
    EXPECT_EQ(currentSurname(), QStringLiteral("Громов"));
    EXPECT_EQ(detailsTree().value(1), QStringLiteral("  Громов  "));
    EXPECT_EQ(form->CreditsListView->topLevelItemCount(), 1);

    form->UpdateSchedulesDelayAction->trigger();
    EXPECT_EQ(currentSurname(), QStringLiteral("Громов"));
    EXPECT_EQ(gridColumn(QStringLiteral("Активных просрочек")).value(2), QStringLiteral("1"));
    EXPECT_EQ(form->CreditsListView->topLevelItem(0)->text(7), QStringLiteral("1"));

    // Gone from the database: the cursor falls back to the first row.
    sql(QStringLiteral("DELETE FROM Debtors WHERE DebtorID = %1").arg(gromov));
    form->UpdateAction->trigger();
    EXPECT_EQ(surnames().size(), 3);
    EXPECT_EQ(currentSurname(), QStringLiteral("Аксёнов"));
    EXPECT_EQ(form->DBGrid1->currentIndex().row(), 0);
    EXPECT_EQ(form->CreditsListView->topLevelItemCount(), 0);
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::shownTexts().join(u'|').toStdString();
}

TEST_F(MainFormTest, DetailsTreeForFullAndEmptyDebtors)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    TDebtor full;
    full.Surname = QStringLiteral("Иванов");
    full.SetName(QStringLiteral("Иван"));
    full.PatronymicName = QStringLiteral("Иванович");
    full.PassportSeries = QStringLiteral("4501");
    full.PassportNumber = QStringLiteral("123456");
    full.PassportInfo = QStringLiteral("ОВД Тверского р-на");
    full.PostCode = QStringLiteral("300000");
    full.Region = QStringLiteral("Тульская");
    full.District = QStringLiteral("Ленинский");
    full.City = QStringLiteral("Тула");
    full.Street = QStringLiteral("Советская");
    full.Building = QStringLiteral("5");
    full.Flat = QStringLiteral("12");
    full.Telephone = QStringLiteral("+7 4872 11-22-33, 8 910 000-00-00");
    facade().InsertDebtor(&full);
    facade().InsertDebtor(std::make_unique<TDebtor>().get()); // nothing at all; sorts first
    TDebtor partial;
    partial.Surname = QStringLiteral("Яшин");
    partial.City = QStringLiteral("Орёл");
    facade().InsertDebtor(&partial);
    ASSERT_TRUE(startOn(path));

    const struct {
        int row;
        QStringList tree;
    } cases[] = {
        {0,
         {QStringLiteral("ФИО [-]"), QStringLiteral("Паспорт [-]"), QStringLiteral("Адресс [-]"),
          QStringLiteral("Телефоны [-]")}},
        {1,
         {QStringLiteral("ФИО"), QStringLiteral("  Иванов Иван Иванович"), QStringLiteral("Паспорт"),
          QStringLiteral("  Серия: 4501"), QStringLiteral("  Номер: 123456"),
          QStringLiteral("  Выдан: ОВД Тверского р-на"), QStringLiteral("Адресс"), QStringLiteral("  Идекс: 300000"),
          QStringLiteral("  Область/край: Тульская"), QStringLiteral("  Район: Ленинский"),
          QStringLiteral("  Город: Тула"), QStringLiteral("  Улица: Советская"), QStringLiteral("  Дом: 5"),
          QStringLiteral("  Квартира: 12"), QStringLiteral("Телефоны"),
          QStringLiteral("  +7 4872 11-22-33, 8 910 000-00-00")}},
        {2,
         {QStringLiteral("ФИО"), QStringLiteral("  Яшин  "), QStringLiteral("Паспорт [-]"), QStringLiteral("Адресс"),
          QStringLiteral("  Город: Орёл"), QStringLiteral("Телефоны [-]")}},
        {0,
         {QStringLiteral("ФИО [-]"), QStringLiteral("Паспорт [-]"), QStringLiteral("Адресс [-]"),
          QStringLiteral("Телефоны [-]")}},
    };
    for (const auto &c : cases) {
        clickGridRow(c.row);
        EXPECT_EQ(detailsTree(), c.tree) << "row " << c.row << ": " << detailsTree().join(u'|').toStdString();
    }
}

TEST_F(MainFormTest, GridRowColours)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    const struct {
        const char *surname;
        std::vector<std::pair<int, int>> flags; // WasDelay, ActiveDelay per schedule row
        bool nullActive;
        bool red;
        bool bold;
    } cases[] = {
        {"А-никаких", {{0, 0}}, false, false, false},
        {"Б-одна-активная", {{1, 1}}, false, true, false},
        {"В-две-погашенные", {{1, 0}, {1, 0}}, false, false, true},
        {"Г-две-и-активная", {{1, 1}, {1, 0}}, false, true, true},
        {"Д-без-счётчика", {{1, 0}, {1, 0}}, true, false, true},
        {"Е-активная-без-просрочки", {{0, 1}}, false, true, false},
    };
    for (const auto &c : cases) {
        const int id = addDebtor(QString::fromUtf8(c.surname));
        addCredit(id, c.flags);
        if (c.nullActive) {
            sql(QStringLiteral("UPDATE Debtors SET ActiveDelayCount = NULL WHERE DebtorID = %1").arg(id));
        }
    }
    ASSERT_TRUE(startOn(path));
    ASSERT_EQ(surnames().size(), int(std::size(cases)));

    QAbstractItemModel *model = form->DBGrid1->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto &c = cases[row];
        ASSERT_EQ(surnames().value(row), QString::fromUtf8(c.surname));
        // Every cell of the row, not only the count columns.
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            EXPECT_EQ(index.data(Qt::ForegroundRole).value<QColor>(), c.red ? QColor(Qt::red) : QColor(Qt::black))
                << c.surname << " column " << column;
            EXPECT_EQ(index.data(Qt::FontRole).value<QFont>().bold(), c.bold) << c.surname << " column " << column;
        }
    }
}

TEST_F(MainFormTest, CreditsListColoursAndCreditActions)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    const int id = addDebtor(QStringLiteral("Кузнецов"));
    const Currency full = Currency::fromRubles(1000);
    const struct {
        std::vector<std::pair<int, int>> flags;
        Currency paid;
        QColor colour; // invalid: the list's own text colour
        bool bold;
        const char *state;
    } cases[] = {
        {{{0, 0}}, Currency(), QColor(), false, "Активный"},
        {{{1, 1}}, Currency(), QColor(0xFF, 0, 0), false, "Активный"},
        {{{1, 0}, {1, 0}}, Currency(), QColor(), true, "Активный"},
        // Paid off wins over an active delay; bold still follows the delay count.
        {{{1, 1}, {1, 0}}, full, QColor(0xC0, 0xC0, 0xC0), true, "Погашен"},
        // A remaining debt of 0.0099 counts as paid off; exactly 0.01 does not.
        {{{0, 0}}, full - Currency::fromRaw(99), QColor(0xC0, 0xC0, 0xC0), false, "Погашен"},
        {{{0, 0}}, full - Currency::fromRaw(100), QColor(), false, "Активный"},
    };
    for (const auto &c : cases) {
        addCredit(id, c.flags, full, c.paid);
    }
    ASSERT_TRUE(startOn(path));

    QTreeWidget *list = form->CreditsListView;
    ASSERT_EQ(list->topLevelItemCount(), int(std::size(cases)));
    const QColor plain = list->palette().color(QPalette::Text);
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const auto &c = cases[i];
        QTreeWidgetItem *item = list->topLevelItem(i);
        EXPECT_EQ(item->text(8), QString::fromUtf8(c.state)) << "credit " << i;
        for (int column = 0; column < list->columnCount(); ++column) {
            EXPECT_EQ(item->foreground(column).color(), c.colour.isValid() ? c.colour : plain)
                << "credit " << i << " column " << column;
            EXPECT_EQ(item->font(column).bold(), c.bold) << "credit " << i << " column " << column;
        }
    }

    // Commands whose workflows are not in the program yet stay off whatever is selected.
    QAction *creditActions[] = {form->ShowCreditAction, form->ShowCreditPaymentsHistoryAction, form->DeleteCreditAction,
                                form->MakeCreditPaymentAction};
    list->setCurrentItem(list->topLevelItem(0));
    for (QAction *a : creditActions) {
        if (a->property("pending").toBool()) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }
    }

    // The enabling rules themselves, as they will act once those workflows exist.
    for (QAction *a : creditActions) {
        a->setProperty("pending", QVariant());
    }
    list->clearSelection();
    form->UpdateActions();
    for (QAction *a : creditActions) {
        EXPECT_FALSE(a->isEnabled()) << "nothing selected: " << a->objectName().toStdString();
    }
    const struct {
        int row;
        bool payable;
    } selections[] = {{1, true}, {3, false}, {4, false}, {5, true}};
    for (const auto &s : selections) {
        list->setCurrentItem(list->topLevelItem(s.row));
        EXPECT_EQ(form->SelectedCreditIndex(), s.row);
        EXPECT_TRUE(form->ShowCreditAction->isEnabled()) << s.row;
        EXPECT_TRUE(form->ShowCreditPaymentsHistoryAction->isEnabled()) << s.row;
        EXPECT_TRUE(form->DeleteCreditAction->isEnabled()) << s.row;
        EXPECT_EQ(form->MakeCreditPaymentAction->isEnabled(), s.payable) << s.row;
    }
    // Another debtor's (empty) list drops the selection and with it the credit commands.
    addDebtor(QStringLiteral("Яковлев"));
    form->UpdateAction->trigger();
    clickGridRow(1);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    for (QAction *a : creditActions) {
        EXPECT_FALSE(a->isEnabled()) << "empty list: " << a->objectName().toStdString();
    }
}

TEST_F(MainFormTest, CtrlCCopiesTheSelectedNodeButCtrlShiftCDoesNot)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    TDebtor d;
    d.Surname = QStringLiteral("Фёдоров");
    d.Telephone = QStringLiteral("8 (4872) 55-66-77");
    facade().InsertDebtor(&d);
    ASSERT_TRUE(startOn(path));

    TNoHScrollTreeView *tree = form->DebtorsTreeView;
    EXPECT_FALSE(form->CopyNodeAction->isEnabled()) << "no node selected yet";
    const QModelIndex phones = form->DebtorsTreeModel->index(3, 0);
    ASSERT_EQ(phones.data().toString(), QStringLiteral("Телефоны"));
    tree->setFocus();
    tree->setCurrentIndex(form->DebtorsTreeModel->index(0, 0, phones));
    EXPECT_TRUE(form->CopyNodeAction->isEnabled());

    QApplication::clipboard()->setText(QStringLiteral("прежнее"));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("прежнее"));
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("8 (4872) 55-66-77"));
}

TEST_F(MainFormTest, TheLegendGoesAwayByItsLinkEscapeOrAClickElsewhere)
{
    ASSERT_TRUE(startOn(makeDatabase(QStringLiteral("office.qdb"))));
    auto *link = form->findChild<QLabel *>(QStringLiteral("Label2"));
    ASSERT_NE(link, nullptr);
    const auto toggle = [&] { emit link->linkActivated(QStringLiteral("#")); };
    toggle();
    ASSERT_TRUE(form->LegendPanel->isVisible());
    toggle();
    EXPECT_FALSE(form->LegendPanel->isVisible()) << "its link closes it";
    toggle();
    QTest::keyClick(form->DBGrid1, Qt::Key_Escape);
    EXPECT_FALSE(form->LegendPanel->isVisible()) << "Escape closes it";
    toggle();
    QTest::mouseClick(form->LegendPanel, Qt::LeftButton);
    EXPECT_TRUE(form->LegendPanel->isVisible()) << "a click on the legend itself leaves it";
    QTest::mouseClick(form->NameFilterEdit, Qt::LeftButton);
    EXPECT_FALSE(form->LegendPanel->isVisible()) << "a click elsewhere closes it";
}

TEST_F(MainFormTest, StaleIndexingBoundaryAtStart)
{
    // A clock far from the last run is asked about first (answered here through the message box).
    const struct {
        const char *name;
        std::optional<qint64> minutesAgo; // no value: no state record at all
        bool indexed;
        QMessageBox::StandardButton answer = QMessageBox::NoButton; // none: not asked
    } cases[] = {
        {"24h59m", 24 * 60 + 59, false},
        {"25h", 25 * 60, true},
        {"25h ahead", -25 * 60, true, QMessageBox::Yes},
        {"24h59m ahead", -(24 * 60 + 59), false},
        {"never", std::nullopt, true},
        {"two years ago, the clock doubted", 2LL * 365 * 24 * 60, false, QMessageBox::No},
        {"two years ago, confirmed", 2LL * 365 * 24 * 60, true, QMessageBox::Yes},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = makeDatabase(QStringLiteral("office-%1.qdb").arg(QString::fromUtf8(c.name)), false);
        const TDateTime last = QDateTimeToDateTime(kNow.addSecs(-60 * c.minutesAgo.value_or(0)));
        if (c.minutesAgo) {
            facade().InsertDataBaseState(last);
        }
        // One unpaid row, long overdue and never marked.
        addCredit(addDebtor(QStringLiteral("Должников")), {{0, 0}});

        MessageBox::setNextAnswer(c.answer);
        ASSERT_TRUE(startOn(path));
        if (c.answer != QMessageBox::NoButton) {
            ASSERT_EQ(MessageBox::shownTexts().size(), 1);
            EXPECT_TRUE(MessageBox::shownTexts().first().startsWith(QStringLiteral("Часы компьютера показывают")));
        } else {
            EXPECT_TRUE(MessageBox::shownTexts().isEmpty());
        }
        EXPECT_EQ(gridColumn(QStringLiteral("Активных просрочек")), QStringList{QString::number(c.indexed ? 1 : 0)});
        const TDateTime stamp = facade().GetLastSchedulesDelayUpdate();
        if (c.indexed) {
            EXPECT_NEAR(stamp, Clock::Now(), 1e-6);
        } else {
            EXPECT_NEAR(stamp, last, 1e-6);
        }
        TearDown();
        SetUp();
    }
}

// "Вид → Сводка" over three borrowers: one far behind, one behind with a larger sum, one paid up.
// The window shows the portfolio, lists the largest arrears first, takes the clerk to the borrower
// double-clicked, follows a payment, and opens at start once the menu says so.
TEST_F(MainFormTest, TheSummaryShowsThePortfolioAndOpensTheBorrowerDoubleClicked)
{
    const QString path = makeDatabase(QStringLiteral("office.qdb"));
    const int small = addDebtor(QStringLiteral("Борисов"), QStringLiteral("Борис"));
    const int large = addDebtor(QStringLiteral("Яковлев"), QStringLiteral("Яков"));
    const int paid = addDebtor(QStringLiteral("Андреев"), QStringLiteral("Андрей"));
    addCredit(small, {{0, 0}, {0, 0}, {0, 0}});
    const int largeCredit = addCredit(large, {{0, 0}, {0, 0}, {0, 0}});
    addCredit(paid, {{0, 0}, {0, 0}, {0, 0}}, Currency::fromRubles(1000), Currency::fromRubles(150));
    // The last row due asks 300 in all: 300 overdue against the other's 100.
    sql(QStringLiteral("UPDATE PaymentSchedule SET MustBePaymentSum = 300 WHERE CreditID = %1 AND PaymentDate = "
                       "(SELECT Max(PaymentDate) FROM PaymentSchedule WHERE CreditID = %1)")
            .arg(largeCredit));
    ASSERT_TRUE(startOn(path));
    ASSERT_EQ(currentSurname(), QStringLiteral("Андреев"));

    form->ShowDashboardAction->trigger();
    auto *summary = form->findChild<TDashboardForm *>();
    ASSERT_TRUE(summary);
    ASSERT_TRUE(summary->isVisible());
    EXPECT_EQ(summary->CreditsLabel->text(), QStringLiteral("3"));
    EXPECT_EQ(summary->PrincipalLabel->text(), Currency::fromRubles(3000).toCurrencyString(QLocale()));
    // Two of three equal credits are 248 days behind.
    EXPECT_EQ(summary->Par30Label->text(), TPortfolioService::ParText(30, 200.0 / 3.0));
    QTableWidget *table = summary->OverdueTable;
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Яковлев Яков"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("248"));
    EXPECT_EQ(table->item(0, 3)->text(), Currency::fromRubles(300).toCurrencyString(QLocale()));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Борисов Борис"));
    // A point for each of the last twelve month ends, today's the last.
    const auto *trend = qobject_cast<QLineSeries *>(summary->TrendChart->chart()->series().value(0));
    ASSERT_TRUE(trend);
    EXPECT_EQ(trend->count(), 12);
    EXPECT_DOUBLE_EQ(trend->at(11).y(), 200.0 / 3.0);

    const QRect cell = table->visualItemRect(table->item(0, 1));
    // As a mouse does it: the first click selects the row, the second one makes it a double-click.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(currentSurname(), QStringLiteral("Яковлев"));

    // A payment covering the larger arrear leaves one borrower in the list.
    TPaymentHistoryItem payment;
    payment.PaymentDate = Clock::Now();
    payment.PaymentSum = Currency::fromRubles(300);
    facade().InsertPayment(largeCredit, &payment);
    form->OfficeChanged();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Борисов Борис"));

    EXPECT_FALSE(form->ShowDashboardAtStartAction->isChecked());
    form->ShowDashboardAtStartAction->trigger();
    app.reset(); // the settings are written as the program ends
    QFile ini(settingsFolder + QStringLiteral("Settings.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("ShowAtStart=1"));
    form = std::make_unique<TMainForm>();
    app = std::make_unique<TQuorvanApplication>(*form);
    ASSERT_TRUE(app->StartUp());
    EXPECT_TRUE(form->ShowDashboardAtStartAction->isChecked());
    ASSERT_TRUE(form->findChild<TDashboardForm *>());
    EXPECT_TRUE(form->findChild<TDashboardForm *>()->isVisible());
}
