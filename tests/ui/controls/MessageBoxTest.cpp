/*
 * Opens real modal message boxes and checks both the captions of their buttons and the value
 * returned for the one pressed. Each table row shows a box through its own lambda; a timer set
 * beforehand runs inside the box's event loop, notes the captions and clicks the wanted button,
 * which lets the call return.
 */
#include "MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace quorvan {
namespace {

// The boxes a user really sees (not answered in advance): every button reads Russian whatever
// Qt's own language is, and the button pressed is the answer given.
TEST(MessageBoxTest, EveryButtonOfARealBoxReadsRussian)
{
    const struct {
        const char *name;
        std::function<bool()> show;
        QStringList buttons;
        QString press;
        bool answer;
    } cases[] = {
        {"question, No",
         [] { return MessageBox::Question(nullptr, QStringLiteral("Кворван"), QStringLiteral("Удалить?")); },
         {QStringLiteral("Да"), QStringLiteral("Нет")},
         QStringLiteral("Нет"),
         false},
        {"question, Yes",
         [] { return MessageBox::Question(nullptr, QStringLiteral("Кворван"), QStringLiteral("Удалить?")); },
         {QStringLiteral("Да"), QStringLiteral("Нет")},
         QStringLiteral("Да"),
         true},
        {"error",
         [] {
             // Error gives no answer to compare, so the lambda supplies the true that the row
             // expects.
             MessageBox::Error(nullptr, QStringLiteral("Ошибка"), QStringLiteral("Диск недоступен."));
             return true;
         },
         {QStringLiteral("OK")},
         QStringLiteral("OK"),
         true},
        {"three answers",
         [] {
             return MessageBox::Show(nullptr, QMessageBox::Question, QStringLiteral("Кворван"),
                                     QStringLiteral("Сохранить?"),
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                    == QMessageBox::Cancel;
         },
         {QStringLiteral("Да"), QStringLiteral("Нет"), QStringLiteral("Отмена")},
         QStringLiteral("Отмена"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList seen;
        // Queued first, because c.show() blocks until the box is closed. The locals captured by
        // reference are still alive when the timer fires inside that call.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QAbstractButton *toPress = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                seen << button->text();
                if (button->text() == c.press) {
                    toPress = button;
                }
            }
            if (toPress) {
                toPress->click();
            } else {
                // Without the wanted caption the box is still closed, or the test would hang; the
                // comparisons below then report it.
                box->reject();
            }
        });
        EXPECT_EQ(c.show(), c.answer);
        // Button order differs between platforms, so both lists are sorted before they are
        // compared.
        seen.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(seen, expected);
    }
}

} // namespace
} // namespace quorvan
