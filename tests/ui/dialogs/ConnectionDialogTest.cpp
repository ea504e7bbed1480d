#include "ConnectionDialog.h"
#include "ConstraintedEdit.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "StartUpUserInterface.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace quorvan::test {
namespace {

class ConnectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        existing = dir.filePath(QStringLiteral("Офис.s3db"));
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        dialog.HeadShaker().DelayTime = 0;
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    QTemporaryDir dir;
    QString existing;
    TConnectionDialog dialog;
};

TEST_F(ConnectionDialogTest, OpensEmptyAndRefusesOkWithAShake)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Подключение к БД"));
    EXPECT_EQ(dialog.size(), QSize(425, 145));
    EXPECT_EQ(dialog.InfoLabel->text(), QStringLiteral("Файл БД не задан."));
    int moves = 0;
    struct Counter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *e) override
        {
            *count += e->type() == QEvent::Move;
            return false;
        }
    } counter;
    counter.count = &moves;
    dialog.installEventFilter(&counter);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    EXPECT_GE(moves, 16) << "and shakes";
    EXPECT_TRUE(dialog.OkAction->isEnabled());
    EXPECT_EQ(dialog.InfoLabel->text(), QStringLiteral("Файл БД не задан."));
}

TEST_F(ConnectionDialogTest, BrowsingToAFileAndEnterClosesWithIt)
{
    FileDialog::setNextFileName(dir.filePath(QStringLiteral("нет.s3db")));
    dialog.OpenFileAction->trigger();
    EXPECT_EQ(dialog.InfoLabel->text(), QStringLiteral("Файл не существует."));

    FileDialog::setNextFileName(existing);
    dialog.SpeedButton1->click();
    EXPECT_EQ(FileDialog::lastInitialFileName(), dir.filePath(QStringLiteral("нет.s3db")))
        << "the browser starts from the current text";
    EXPECT_EQ(dialog.GetFileName(), existing);
    EXPECT_EQ(dialog.InfoLabel->text(), QString());
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ConnectionDialogTest, BrowseCancelledKeepsTheTextAndEscCancels)
{
    FileDialog::setNextFileName(existing);
    dialog.OpenFileAction->trigger();
    FileDialog::setNextFileName(QString());
    dialog.OpenFileAction->trigger();
    EXPECT_EQ(dialog.GetFileName(), existing);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(ConnectionDialogTest, CreatesANewEmptyDatabaseAndChoosesIt)
{
    FileDialog::setNextFileName(dir.filePath(QStringLiteral("Новая")));
    dialog.CreateDatabaseButton->click();
    const QString created = dir.filePath(QStringLiteral("Новая.s3db"));
    EXPECT_EQ(dialog.GetFileName(), created);
    EXPECT_EQ(dialog.InfoLabel->text(), QString());
    // The engine takes names in UTF-8 on every system (the local 8-bit form differs on Windows).
    SQLite::Database db(created.toUtf8().toStdString());
    EXPECT_EQ(db.execAndGet("SELECT DBType FROM TarnwickVersion").getInt(), 2);

    // An existing file is never overwritten: the refusal is shown and the choice stays.
    FileDialog::setNextFileName(existing);
    MessageBox::setNextAnswer(QMessageBox::Ok);
    MessageBox::shownTexts().clear();
    dialog.CreateDatabaseAction->trigger();
    EXPECT_EQ(MessageBox::shownTexts().size(), 1);
    EXPECT_EQ(dialog.GetFileName(), created);
    QFile f(existing);
    EXPECT_EQ(f.size(), 0);
}

TEST_F(ConnectionDialogTest, TheServerPageNamesAServerWithoutThePassword)
{
    dialog.ServerRadio->click();
    EXPECT_EQ(dialog.size(), QSize(425, 291));
    EXPECT_FALSE(dialog.FileNameEdit->isVisible());
    EXPECT_TRUE(dialog.HostEdit->isVisible());
    EXPECT_EQ(dialog.InfoLabel->text(), QStringLiteral("Сервер не задан."));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible()) << "an incomplete server is refused";

    dialog.HostEdit->setText(QStringLiteral("srv.office"));
    EXPECT_EQ(dialog.InfoLabel->text(), QStringLiteral("База данных не задана."));
    dialog.DatabaseEdit->setText(QStringLiteral("office"));
    dialog.UserEdit->setText(QStringLiteral("kassa@1"));
    dialog.PortEdit->setText(QStringLiteral("5433"));
    dialog.PasswordEdit->setText(QStringLiteral("secret"));
    dialog.RememberCheck->setChecked(true);
    dialog.SslCheck->setChecked(true);
    EXPECT_EQ(dialog.InfoLabel->text(), QString());
    EXPECT_EQ(dialog.GetFileName(), QStringLiteral("postgresql://kassa%401@srv.office:5433/office?sslmode=require"));
    EXPECT_EQ(dialog.GetPassword(), QStringLiteral("secret"));
    EXPECT_TRUE(dialog.RememberPassword());
    EXPECT_EQ(dialog.PasswordEdit->accessibleName(), QStringLiteral("Пароль"));
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // Back on "Файл" the dialog is the file dialog again.
    dialog.FileRadio->click();
    EXPECT_EQ(dialog.size(), QSize(425, 145));
    EXPECT_EQ(dialog.GetPassword(), QString());
}

TEST(StartUpUserInterfaceTest, QuestionsAndDialogGoThroughTheSeams)
{
    TStartUpUserInterface ui;
    MessageBox::shownTexts().clear();
    MessageBox::setNextAnswer(QMessageBox::Yes);
    EXPECT_TRUE(ui.AskQuestion(QStringLiteral("Настроить?"), QStringLiteral("Проблемы")));
    MessageBox::setNextAnswer(QMessageBox::No);
    EXPECT_FALSE(ui.AskQuestion(QStringLiteral("Настроить?"), QStringLiteral("Проблемы")));
    EXPECT_EQ(MessageBox::shownTexts().size(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.s3db"));
    QFile(file).open(QIODevice::WriteOnly);
    // The modal dialog is driven from inside its own event loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TConnectionDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->HeadShaker().DelayTime = 0;
        FileDialog::setNextFileName(file);
        dialog->OpenFileAction->trigger();
        dialog->OkAction->trigger();
    });
    QString chosen;
    EXPECT_TRUE(ui.ExecuteConnectionDialog(chosen));
    EXPECT_EQ(chosen, file);
}

TEST(FileFilterTest, PlatformFiltersBecomeQtFilters)
{
    EXPECT_EQ(ConvertFileFilter(TConnectionDialog::OpenDialogFilter()),
              QStringLiteral("Базы данных SQLite (*.*db*) (*.s3db);;Все файлы (*)"));
}

} // namespace
} // namespace quorvan::test
