// Every dialog, worked with the keyboard alone: it opens on the box a person fills first, Tab
// visits only what can be changed or pressed, Enter presses the confirming button and Escape
// cancels.

#include "AddCreditForm.h"
#include "AddDebtorForm.h"
#include "AheadDecisionForm.h"
#include "BackupSelectForm.h"
#include "CompanySettingsForm.h"
#include "ConnectionDialog.h"
#include "CreditSelectForm.h"
#include "PaymentForm.h"
#include "ReversalReasonForm.h"
#include "SafeDeleteForm.h"
#include "SelectDateForm.h"
#include "SelectMonthForm.h"
#include "WaivePenaltyForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace quorvan;

namespace {

using Factory = std::function<std::unique_ptr<QDialog>()>;

template <class Form> Factory make()
{
    return [] { return std::unique_ptr<QDialog>(new Form); };
}

bool onlyShows(const QWidget *w)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(w)) {
        return edit->isReadOnly();
    }
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w)) {
        return spin->isReadOnly();
    }
    if (const auto *text = qobject_cast<const QTextEdit *>(w)) {
        return text->isReadOnly();
    }
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(w)) {
        return text->isReadOnly();
    }
    return false;
}

QString nameOf(const QWidget *w)
{
    return w ? (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
             : QStringLiteral("(none)");
}

// What Tab visits from the first focus round to it again, each control by its object name.
QStringList tabChain(QWidget *first)
{
    QStringList chain;
    QWidget *w = first;
    for (int i = 0; i < 60 && w; ++i) {
        chain << nameOf(w) + (onlyShows(w) ? QStringLiteral(" (только показывает)") : QString());
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
        if (w == first) {
            break;
        }
    }
    return chain;
}

struct TDialogCase {
    const char *name;
    Factory factory;
    const char *firstFocus;
    // The chain from the first focus on; empty when only the first focus and the rule matter.
    const char *chain;
    bool escapeCloses; // the editors ask first when anything was typed; they have their own tests
};

TEST(KeyboardTest, EveryDialogOpensOnWhatIsFilledFirstAndTabVisitsOnlyWhatChanges)
{
    const TDialogCase cases[] = {
        {"debtor editor", make<TAddDebtorForm>(), "SurnameEdit", "", false},
        {"credit editor", make<TAddCreditForm>(), "ContractNumberEdit",
         "ContractNumberEdit ContractDatePicker CreditSizeEdit CreditPeriodEdit YearPercentEdit PaymentDayEdit", false},
        {"payment", make<TPaymentForm>(), "PaymentEdit", "PaymentEdit OkActionButton CancelActionButton", true},
        {"ahead decision", make<TAheadDecisionForm>(), "JustLeaveRadioButton", "", true},
        {"credit selection", make<TCreditSelectForm>(), "CreditListView",
         "CreditListView OkActionButton CancelActionButton", true},
        {"reversal reason", make<TReversalReasonForm>(), "ReasonEdit", "", true},
        {"date chooser", make<TSelectDateForm>(), "DatePicker", "DatePicker OkActionButton CancelActionButton", true},
        {"month chooser", make<TSelectMonthForm>(), "MonthComboBox",
         "MonthComboBox YearEdit OkActionButton CancelActionButton", true},
        {"typed code", make<TSafeDeleteForm>(), "CodeEdit", "", true},
        {"company", make<TCompanySettingsForm>(), "CompanyNameEdit", "", true},
        {"waiver", make<TWaivePenaltyForm>(), "AmountEdit", "AmountEdit ReasonEdit OkActionButton CancelActionButton",
         true},
    };
    for (const TDialogCase &c : cases) {
        std::unique_ptr<QDialog> dialog = c.factory();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get())) << c.name;
        QWidget *first = QApplication::focusWidget();
        EXPECT_EQ(nameOf(first), QString::fromLatin1(c.firstFocus)) << c.name;
        const QStringList chain = tabChain(first);
        for (const QString &stop : chain) {
            EXPECT_FALSE(stop.contains(u' ')) << c.name << ": Tab stops at " << stop.toStdString();
        }
        const QString expected = QString::fromLatin1(c.chain);
        if (!expected.isEmpty()) {
            EXPECT_EQ(chain.mid(0, int(expected.count(u' ')) + 1).join(u' '), expected) << c.name;
        }
        if (c.escapeCloses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            EXPECT_FALSE(dialog->isVisible()) << c.name << ": Escape cancels";
            EXPECT_EQ(dialog->result(), QDialog::Rejected) << c.name;
        }
    }
}

// The confirming button is pressed by Enter from any box, and Escape is cancel: both are window
// shortcuts of the dialog's actions, so they work whichever box has the focus.
TEST(KeyboardTest, EnterConfirmsFromTheFirstBox)
{
    const std::pair<const char *, Factory> dialogs[] = {
        {"date chooser", make<TSelectDateForm>()},
        {"month chooser", make<TSelectMonthForm>()},
        {"company", make<TCompanySettingsForm>()},
    };
    for (const auto &[name, factory] : dialogs) {
        std::unique_ptr<QDialog> dialog = factory();
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get())) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << name;
    }
}

} // namespace
