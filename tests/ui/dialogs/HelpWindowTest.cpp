/*
 * Checks that F1 pressed in a dialog opens the guide at that dialog's section, and that the listed
 * sections exist in the guide. THelpKey, as an event filter on the application, turns the key into
 * a THelpWindow under the dialog, while SectionFor and GuideHtml are tested without opening a
 * window.
 */
#include "HelpWindow.h"
#include "AddCreditForm.h"
#include "PaymentForm.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace quorvan;

namespace {

TEST(HelpWindowTest, F1OpensTheGuideAtTheSectionOfTheWindowItIsPressedIn)
{
    THelpKey key;
    qApp->installEventFilter(&key);
    const struct {
        const char *name;
        std::function<QDialog *()> make;
        const char *section;
    } cases[] = {
        {"payment", [] { return new TPaymentForm; }, "payment"},
        {"credit editor", [] { return new TAddCreditForm; }, "credit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog(c.make());
        // Set before show, since a change of modality on a visible window waits until it is hidden
        // and shown again.
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        QTest::keyClick(dialog.get(), Qt::Key_F1);
        // The guide belongs to the waiting dialog, so it can be read while the dialog holds the program.
        auto *help = dialog->findChild<THelpWindow *>();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->CurrentSection(), QString::fromLatin1(c.section));
        EXPECT_TRUE(dialog->isVisible()) << "F1 is no key of the dialog's own";
    }
    qApp->removeEventFilter(&key);
}

TEST(HelpWindowTest, EverySectionAWindowLeadsToIsInTheGuide)
{
    const QString guide = THelpWindow::GuideHtml();
    for (const char *section : {"start", "debtor", "credit", "payment", "ahead", "respite", "reversal", "reports",
                                "indexing", "backup", "server", "keys"}) {
        EXPECT_TRUE(guide.contains(QStringLiteral("<a name=\"%1\">").arg(QLatin1String(section)))) << section;
        // Comparing with a std::string compares the text, not the pointers. Only "start" may lack
        // a contents link; it is also where SectionFor leads without a window.
        EXPECT_TRUE(section == std::string("start")
                    || guide.contains(QStringLiteral("href=\"#%1\"").arg(QLatin1String(section))))
            << section << " is missing from the contents";
    }
    // A plain QWidget is enough here, because the section is found by object name and not by
    // class.
    QWidget payment;
    payment.setObjectName(QStringLiteral("PaymentForm"));
    EXPECT_EQ(THelpWindow::SectionFor(&payment), QStringLiteral("payment"));
    EXPECT_EQ(THelpWindow::SectionFor(nullptr), QStringLiteral("start"));
}

} // namespace
