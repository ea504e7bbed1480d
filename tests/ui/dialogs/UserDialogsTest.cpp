// The users' list and the operations journal through their own controls, on a real database.

#include "AuditJournalForm.h"
#include "AuditLog.h"
#include "DataAccessFacade.h"
#include "SchemaScript.h"
#include "UserService.h"
#include "UsersForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace quorvan;

namespace {

// Fills the user editor when it shows and presses OK; the editor's error, if it stayed open.
void answerEditor(const std::function<void(TUserEditForm &)> &fill, QString *error)
{
    QTimer::singleShot(0, [fill, error] {
        auto *form = qobject_cast<TUserEditForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        fill(*form);
        form->OkAction->trigger();
        if (form->isVisible()) {
            *error = form->ErrorsInfoLabel->text();
            form->CancelAction->trigger();
        }
    });
}

TEST(UserDialogsTest, TheFirstUserIsAnAdministratorMadeInTheListWhoGoesOnToAddTheNext)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("office.qdb"));
    CreateEmptyDatabase(path);
    TDataAccessFacade facade;
    facade.Connection.Open(path);
    TUserService nobody(facade.Connection);
    TUsersForm form(nobody);
    EXPECT_EQ(form.UsersTable->rowCount(), 0);
    EXPECT_EQ(form.UsersTable->accessibleName(), QStringLiteral("Пользователи"));
    EXPECT_FALSE(form.EditUserAction->isEnabled());

    QString error;
    answerEditor(
        [](TUserEditForm &f) {
            EXPECT_EQ(f.RoleCombo->currentText(), QStringLiteral("Администратор")) << "offered for the first user";
            EXPECT_FALSE(f.LoginEdit->accessibleName().isEmpty());
            f.LoginEdit->setText(QStringLiteral("boss"));
            f.FullNameEdit->setText(QStringLiteral("Начальникова Н. Н."));
            f.PasswordEdit->setText(QStringLiteral("boss-pass"));
            f.RepeatEdit->setText(QStringLiteral("boss-pazz"));
        },
        &error);
    form.AddUserAction->trigger();
    EXPECT_EQ(error, QStringLiteral("Пароли не совпадают."));

    error.clear();
    answerEditor(
        [](TUserEditForm &f) {
            f.LoginEdit->setText(QStringLiteral("boss"));
            f.FullNameEdit->setText(QStringLiteral("Начальникова Н. Н."));
            f.PasswordEdit->setText(QStringLiteral("boss-pass"));
            f.RepeatEdit->setText(QStringLiteral("boss-pass"));
        },
        &error);
    form.AddUserAction->trigger();
    EXPECT_EQ(error, QString());
    ASSERT_EQ(form.UsersTable->rowCount(), 1);
    EXPECT_EQ(form.UsersTable->item(0, 2)->text(), QStringLiteral("Администратор"));

    // The list was opened by nobody; the first administrator made in it is signed in by that, and
    // goes on to add the next user in the same list.
    answerEditor(
        [](TUserEditForm &f) {
            EXPECT_EQ(f.RoleCombo->currentText(), QStringLiteral("Кассир"));
            f.LoginEdit->setText(QStringLiteral("kassa"));
            f.FullNameEdit->setText(QStringLiteral("Кассова К."));
            f.PasswordEdit->setText(QStringLiteral("kassa-pass"));
            f.RepeatEdit->setText(QStringLiteral("kassa-pass"));
        },
        &error);
    form.AddUserAction->trigger();
    EXPECT_EQ(error, QString());
    EXPECT_EQ(form.UsersTable->rowCount(), 2);
    EXPECT_EQ(nobody.Actor().Login, QStringLiteral("boss"));
}

TEST(UserDialogsTest, TheJournalWindowAsksForWhatItsFiltersSayAndSavesWhatItShows)
{
    TAuditEntry entry;
    entry.ID = 7;
    entry.Moment = DateToDateTime(QDate(2026, 12, 16));
    entry.Login = QStringLiteral("kassa");
    entry.UserName = QStringLiteral("Кассова К.");
    entry.Operation = AuditOp::PaymentTaken;
    entry.Object = QStringLiteral("Платёж");
    entry.ObjectKey = QStringLiteral("12");
    entry.After = QStringLiteral("По графику: 100\nСказал \"спасибо\"");
    QList<TAuditFilter> asked;
    TAuditJournalSource source;
    source.Select = [&](const TAuditFilter &filter) {
        asked << filter;
        return QList<TAuditEntry>{entry};
    };
    source.Logins = {QStringLiteral("boss"), QStringLiteral("kassa")};
    source.Operations = {AuditOp::PaymentTaken, AuditOp::PaymentReversed};
    TAuditJournalForm form(source);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(form.EntriesTable->rowCount(), 1);
    EXPECT_EQ(form.EntriesTable->item(0, 5)->text(), QStringLiteral("Платёж 12"));
    EXPECT_EQ(form.CountLabel->text(), QStringLiteral("Записей: 1"));

    form.FromEdit->setDate(QDate(2026, 12, 1));
    form.ToEdit->setDate(QDate(2026, 12, 16));
    form.UserCombo->setCurrentIndex(2);
    form.OperationCombo->setCurrentIndex(2);
    form.DebtorEdit->setText(QStringLiteral("42"));
    form.ShowAction->trigger();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].From, DateToDateTime(QDate(2026, 12, 1)));
    EXPECT_EQ(asked[1].To, DateToDateTime(QDate(2026, 12, 17))) << "the last day whole";
    EXPECT_EQ(asked[1].Login, QStringLiteral("kassa"));
    EXPECT_EQ(asked[1].Operation, AuditOp::PaymentReversed);
    EXPECT_EQ(asked[1].DebtorID, 42);

    const QByteArray bytes = AuditEntriesToCsv({entry});
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "Excel reads UTF-8 by its mark";
    const QString csv = QString::fromUtf8(bytes.mid(3));
    EXPECT_TRUE(csv.startsWith(QStringLiteral("\"№\";\"Время\";\"Пользователь\""))) << csv.left(40).toStdString();
    EXPECT_TRUE(csv.contains(QStringLiteral("\"По графику: 100\nСказал \"\"спасибо\"\"\"\r\n")));
}

} // namespace
