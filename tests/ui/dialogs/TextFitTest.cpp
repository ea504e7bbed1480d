// Every window and dialog, opened headless in the window font and in the fallback font: no
// caption, label, button or group title may be wider than the control that shows it.

#include "AboutForm.h"
#include "AddCreditForm.h"
#include "AddDebtorForm.h"
#include "AheadDecisionForm.h"
#include "BackupSelectForm.h"
#include "BusyForm.h"
#include "CompanySettingsForm.h"
#include "ConnectionDialog.h"
#include "CreditSelectForm.h"
#include "GameForm.h"
#include "MainForm.h"
#include "PaymentForm.h"
#include "PaymentsHistoryForm.h"
#include "ReversalReasonForm.h"
#include "SafeDeleteForm.h"
#include "ScheduleDelayUpdateForm.h"
#include "SelectDateForm.h"
#include "SelectMonthForm.h"
#include "WindowFont.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace quorvan;

namespace {

// The texts a shown window cuts, each with its control's name.
QStringList cutTexts(QWidget *window)
{
    QStringList cut;
    auto report = [&cut](const QWidget *w, const QString &text, int need, int have) {
        cut << QStringLiteral("%1 «%2»: %3 > %4").arg(w->objectName(), text).arg(need).arg(have);
    };
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty() && !label->wordWrap() && label->pixmap().isNull()
            && label->sizeHint().width() > label->width()) {
            report(label, label->text(), label->sizeHint().width(), label->width());
        }
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const auto *tool = qobject_cast<const QToolButton *>(button);
        if (!button->isVisible() || button->text().isEmpty()
            || (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)) {
            continue; // an icon button shows its text only as a tooltip
        }
        // A push button's own hint has a minimum width of the style's; its text needs only itself
        // and a frame. Radio and check buttons have no such minimum.
        int need = button->sizeHint().width();
        if (qobject_cast<const QPushButton *>(button)) {
            QString text = button->text();
            need = button->fontMetrics().horizontalAdvance(text.remove(u'&')) + 8
                   + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        }
        if (need > button->width()) {
            report(button, button->text(), need, button->width());
        }
    }
    for (const QGroupBox *box : window->findChildren<QGroupBox *>()) {
        const int need = box->fontMetrics().horizontalAdvance(box->title()) + 16;
        if (box->isVisible() && need > box->width()) {
            report(box, box->title(), need, box->width());
        }
    }
    return cut;
}

using Factory = std::function<std::unique_ptr<QWidget>()>;

template <class Form> Factory make()
{
    return [] { return std::unique_ptr<QWidget>(new Form); };
}

void checkEveryWindow(const char *fontName)
{
    const std::pair<const char *, Factory> windows[] = {
        {"main window",
         [] {
             auto form = std::make_unique<TMainForm>();
             form->LegendPanel->show();
             return std::unique_ptr<QWidget>(form.release());
         }},
        {"debtor editor", make<TAddDebtorForm>()},
        {"credit editor", make<TAddCreditForm>()},
        {"payment", make<TPaymentForm>()},
        {"ahead decision", make<TAheadDecisionForm>()},
        {"credit selection", make<TCreditSelectForm>()},
        {"payments history", make<TPaymentsHistoryForm>()},
        {"reversal reason", make<TReversalReasonForm>()},
        {"game", make<TGameForm>()},
        {"date chooser", make<TSelectDateForm>()},
        {"month chooser", make<TSelectMonthForm>()},
        {"typed code", make<TSafeDeleteForm>()},
        {"company", make<TCompanySettingsForm>()},
        {"about",
         [] {
             return std::unique_ptr<QWidget>(
                 new TAboutForm(QStringLiteral("https://tarnwick.ru"), QStringLiteral("quorvan@tarnwick.ru")));
         }},
        {"busy window", make<TScheduleDelayUpdateForm>()},
        {"connection", make<TConnectionDialog>()},
        {"connection to a server",
         [] {
             auto dialog = std::make_unique<TConnectionDialog>();
             dialog->ServerRadio->setChecked(true);
             return std::unique_ptr<QWidget>(dialog.release());
         }},
        {"backup chooser",
         [] {
             return std::unique_ptr<QWidget>(new TBackupSelectForm(
                 {{QStringLiteral("office_2026-12-01_18-00-00.qdb"), QDateTime(QDate(2026, 12, 1), QTime(18, 0)),
                   123456789, 20000, 45000, 750000}}));
         }},
        {"backup busy window",
         [] { return std::unique_ptr<QWidget>(new TBusyForm(QStringLiteral("Восстановление из резервной копии"))); }},
    };
    for (const auto &[name, factory] : windows) {
        std::unique_ptr<QWidget> window = factory();
        window->show();
        QApplication::processEvents();
        const QStringList cut = cutTexts(window.get());
        EXPECT_TRUE(cut.isEmpty()) << name << " in " << fontName << ":\n" << cut.join(u'\n').toStdString();
        // One order of buttons everywhere: "Отмена" closes its row, whatever confirms comes before it.
        const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
        for (const QPushButton *cancel : buttons) {
            if (!cancel->isVisible() || cancel->text().remove(u'&') != QStringLiteral("Отмена")) {
                continue;
            }
            const QPoint at = cancel->mapTo(window.get(), QPoint(0, 0));
            for (const QPushButton *other : buttons) {
                const QPoint there = other->mapTo(window.get(), QPoint(0, 0));
                if (other != cancel && other->isVisible() && std::abs(there.y() - at.y()) < 5) {
                    EXPECT_LT(there.x(), at.x()) << name << ": «" << other->text().toStdString() << "» after «Отмена»";
                }
            }
        }
    }
}

TEST(TextFitTest, NoTextIsCutInTheFallbackFont)
{
    const QFont saved = QApplication::font();
    checkEveryWindow(saved.family().toUtf8().constData());
}

TEST(TextFitTest, NoTextIsCutInTheWindowFont)
{
    const QFont saved = QApplication::font();
    if (!UseWindowFont()) {
        GTEST_SKIP() << "Tahoma is not installed (fonts-wine)";
    }
    checkEveryWindow("Tahoma 8");
    QApplication::setFont(saved);
}

} // namespace
