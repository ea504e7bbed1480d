// The choosers, the typed-code confirmation and the company dialog through their own controls.

#include "AboutForm.h"
#include "BackupSelectForm.h"
#include "BusyForm.h"
#include "CompanySettingsForm.h"
#include "ConstraintedEdit.h"
#include "DateTime.h"
#include "DomainObjects.h"
#include "Exceptions.h"
#include "FileDialog.h"
#include "FormParts.h"
#include "SafeDeleteForm.h"
#include "SelectDateForm.h"
#include "SelectMonthForm.h"

#include "KeyTyping.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTreeWidget>

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace quorvan;

namespace {

class SmallDialogsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Clock::SetNow(std::nullopt);
        QLocale::setDefault(QLocale::c());
    }
};

TEST_F(SmallDialogsTest, BackupChooserListsTheCopiesAndReturnsThePickedOne)
{
    const QList<TBackupInfo> copies{
        {QStringLiteral("/b/office_2026-12-02_18-00-00.qdb"), QDateTime(QDate(2026, 12, 2), QTime(18, 0)), 2048, 40, 77,
         512},
        {QStringLiteral("/b/office_2026-12-01_18-00-00.qdb"), QDateTime(QDate(2026, 12, 1), QTime(18, 0)), 1024, 39, 75,
         500},
    };
    TBackupSelectForm form(copies);
    EXPECT_EQ(form.BackupListView->accessibleName(), QStringLiteral("Резервные копии"));
    ASSERT_EQ(form.BackupListView->topLevelItemCount(), 2);
    EXPECT_EQ(form.BackupListView->topLevelItem(1)->text(2), QStringLiteral("39"));
    EXPECT_EQ(form.BackupListView->topLevelItem(1)->text(4), QStringLiteral("500"));
    QTimer::singleShot(0, &form, [&form] {
        QApplication::setActiveWindow(&form);
        form.BackupListView->setCurrentItem(form.BackupListView->topLevelItem(1));
        QTest::keyClick(form.BackupListView, Qt::Key_Return);
    });
    EXPECT_EQ(form.Execute(), copies.at(1).Path);
    QTimer::singleShot(0, &form, [&form] {
        QApplication::setActiveWindow(&form);
        QTest::keyClick(form.BackupListView, Qt::Key_Escape);
    });
    EXPECT_EQ(form.Execute(), QString());

    // A copy from any folder, opened from a file; a cancelled file chooser leaves the list open.
    TBackupSelectForm none({});
    auto *open = none.findChild<QAction *>(QStringLiteral("OpenFileAction"));
    ASSERT_NE(open, nullptr);
    QTimer::singleShot(0, &none, [&none, open] {
        FileDialog::setNextFileName(QString());
        open->trigger();
        EXPECT_TRUE(none.isVisible());
        FileDialog::setNextFileName(QStringLiteral("/flash/office_2026-11-30_18-00-00.qdb"));
        open->trigger();
    });
    EXPECT_EQ(none.Execute(), QStringLiteral("/flash/office_2026-11-30_18-00-00.qdb"));
}

TEST_F(SmallDialogsTest, BusyWindowRunsItsWorkAndPassesItsErrorOn)
{
    TBusyForm form(QStringLiteral("Создание резервной копии"));
    bool ran = false;
    form.Execute([&ran] { ran = true; });
    EXPECT_TRUE(ran);
    TBusyForm failing(QStringLiteral("Восстановление из резервной копии"));
    EXPECT_THROW(failing.Execute([] { throw Exception(QStringLiteral("Сбой.")); }), Exception);
}

TEST_F(SmallDialogsTest, TypedCodeEnablesOkOnlyWhenWholeAndRight)
{
    TSafeDeleteForm form;
    form.SetAlertText(QStringLiteral("Все данные о кредите будут безвозвратно удалены."));
    QTimer::singleShot(0, &form, [&form] {
        QApplication::setActiveWindow(&form);
        const QString code = form.Code();
        EXPECT_TRUE(form.CodeLabel->text().contains(QStringLiteral("«%1»").arg(code)));
        EXPECT_FALSE(form.OkAction->isEnabled());
        quorvan::test::TypeText(form.CodeEdit, code.mid(1)); // "0427" typed as "427"
        EXPECT_FALSE(form.OkAction->isEnabled());
        QTest::keyClick(form.CodeEdit, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible()) << "Enter does nothing until the code is right";
        form.CodeEdit->clear();
        quorvan::test::TypeText(form.CodeEdit, QStringLiteral("x") + code + QStringLiteral("9"));
        EXPECT_EQ(form.CodeEdit->text(), code) << "digits only, four at most";
        EXPECT_TRUE(form.OkAction->isEnabled());
        QTest::keyClick(form.CodeEdit, Qt::Key_Backspace);
        EXPECT_FALSE(form.OkAction->isEnabled());
        quorvan::test::TypeText(form.CodeEdit, code.right(1));
        QTest::keyClick(form.CodeEdit, Qt::Key_Return);
    });
    EXPECT_TRUE(form.Execute());
}

TEST_F(SmallDialogsTest, EveryShowingDrawsANewCode)
{
    TSafeDeleteForm form;
    QSet<QString> codes;
    for (int i = 0; i < 6; ++i) {
        QTimer::singleShot(0, &form, [&form, &codes] {
            codes.insert(form.Code());
            EXPECT_TRUE(form.CodeEdit->text().isEmpty());
            form.reject();
        });
        EXPECT_FALSE(form.Execute());
    }
    EXPECT_GT(codes.size(), 1);
}

TEST_F(SmallDialogsTest, MonthChooserSpeaksRussianAndFallsBackToThisYear)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Clock::SetNow(QDateTime(QDate(2009, 3, 10), QTime(9, 0)));
    TSelectMonthForm form;
    EXPECT_EQ(form.MonthComboBox->itemText(0), QStringLiteral("январь"));
    EXPECT_EQ(form.GetMonth(), 3);
    EXPECT_EQ(form.GetYear(), 2009);
    const struct {
        QString typed, pasted;
        int year;
    } cases[] = {{QStringLiteral("1999"), QString(), 1999},
                 {QString(), QString(), 2009},
                 {QStringLiteral("19б9x"), QString(), 199},
                 {QString(), QStringLiteral("19a9"), 2009}};
    for (const auto &c : cases) {
        form.YearEdit->clear();
        quorvan::test::TypeText(form.YearEdit, c.typed);
        if (!c.pasted.isEmpty()) {
            form.YearEdit->setText(c.pasted); // pasting is not filtered
        }
        EXPECT_EQ(form.GetYear(), c.year) << c.typed.toStdString() << c.pasted.toStdString();
    }
}

TEST_F(SmallDialogsTest, DateChooserQuickChoicesKeepTheTime)
{
    Clock::SetNow(QDateTime(QDate(2009, 3, 10), QTime(0, 30)));
    TSelectDateForm form;
    form.SetDate(Clock::Now());
    const struct {
        const char *link;
        QDate date;
    } cases[] = {{"Вчера", QDate(2009, 3, 9)}, {"Позавчера", QDate(2009, 3, 8)}, {"Сегодня", QDate(2009, 3, 10)}};
    for (const auto &c : cases) {
        auto *link = form.findChild<QLabel *>(QString::fromUtf8(c.link));
        ASSERT_NE(link, nullptr) << c.link;
        emit link->linkActivated(QStringLiteral("#"));
        EXPECT_EQ(DateTimeToQDateTime(form.GetDate()), QDateTime(c.date, QTime(0, 30))) << c.link;
    }
    QStringList order;
    for (const QLabel *label : form.findChildren<QLabel *>()) {
        if (label->text().contains(QStringLiteral("href"))) {
            order << label->objectName();
        }
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Позавчера"), QStringLiteral("Вчера"), QStringLiteral("Сегодня")}))
        << "the links stand in the order of their days";
}

TEST(DataSizeTextTest, RussianUnitsWithOneDecimal)
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const struct {
        qint64 bytes;
        const char *text;
    } cases[] = {{0, "0 байт"},
                 {1023, "1023 байт"},
                 {1024, "1,0\u00A0КБ"},
                 {3984588, "3,8\u00A0МБ"},
                 {qint64(5) * 1024 * 1024 * 1024, "5,0\u00A0ГБ"}};
    for (const auto &c : cases) {
        EXPECT_EQ(DataSizeText(c.bytes, russian), QString::fromUtf8(c.text)) << c.bytes;
    }
}

TEST_F(SmallDialogsTest, CompanyDialogCopiesTheTextsBackAsTyped)
{
    EXPECT_THROW(TCompanySettingsForm().Execute(nullptr), Exception);
    TCompany company;
    company.CompanyName = QStringLiteral("ООО «Займ»");
    TCompanySettingsForm form;
    QTimer::singleShot(0, &form, [&form] {
        QApplication::setActiveWindow(&form);
        EXPECT_EQ(form.CompanyNameEdit->text(), QStringLiteral("ООО «Займ»"));
        EXPECT_EQ(form.BossNameEdit->accessibleName(), QStringLiteral("ФИО коммерческого директора:"));
        form.CompanyNameEdit->clear();
        quorvan::test::TypeText(form.BossNameEdit, QStringLiteral("  "));
        QTest::keyClick(form.BossNameEdit, Qt::Key_Return);
        if (form.isVisible()) {
            form.reject();
        }
    });
    EXPECT_TRUE(form.Execute(&company));
    EXPECT_EQ(company.CompanyName, QString());
    EXPECT_EQ(company.BossName, QStringLiteral("  "));
}

TEST_F(SmallDialogsTest, AboutBoxShowsTheBuildVersionAndWritesToTheDevelopers)
{
    QApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    TAboutForm form(QStringLiteral("https://tarnwick.ru"), QStringLiteral("dev@tarnwick.ru"));
    EXPECT_EQ(form.VersionEdit->text(), QStringLiteral("1.0.0"));
    EXPECT_EQ(form.MailLinkLabel->toolTip(), QStringLiteral("dev@tarnwick.ru"));
    EXPECT_EQ(TAboutForm::MailUrl(QStringLiteral("dev@tarnwick.ru")).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:dev@tarnwick.ru?subject=%D0%92%D0%BE%D0%BF%D1%80%D0%BE%D1%81%D1%8B%20%D0%B8%20"
                             "%D0%BF%D1%80%D0%B5%D0%B4%D0%BB%D0%BE%D0%B6%D0%B5%D0%BD%D0%B8%D1%8F%20"
                             "%D0%9A%D0%B2%D0%BE%D1%80%D0%B2%D0%B0%D0%BD"));
}

} // namespace
