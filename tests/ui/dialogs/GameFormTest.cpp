// The game window driven by keys: what it shows in each state, the refusals in its info line and
// every control's name for a screen reader.

#include "GameForm.h"

#include "ConstraintedEdit.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "KeyTyping.h"
#include "MessageBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

namespace quorvan::test {
namespace {

// Plays the game window by key presses and clicks and checks state, score, labels and message
// colour after the steps. OneCreditVisitor supplies the credit to guess, or none once hasCredit is
// false. The fixture starts and shows the form, and its helpers send keys to GameEdit. A round
// goes from gsBet through gsGuess to gsResult and back to gsBet, with the score carried along.
struct OneCreditVisitor : IDebtorsGameVisitor {
    bool hasCredit = true;
    // False means there is nothing to guess, and then neither debtor nor credit is touched.
    bool GetRandomDebtorCredit(TDebtor *debtor, TCredit *credit) override
    {
        if (!hasCredit) {
            return false;
        }
        // These values come back in the expected texts: the name and 03.11.2008 in the task,
        // 100000 in the result.
        debtor->Surname = QStringLiteral("Петров");
        debtor->Name = QStringLiteral("Пётр");
        credit->CreditSize = Currency::fromRubles(100000);
        credit->ContractDate = DateToDateTime(QDate(2008, 11, 3));
        return true;
    }
};

class GameFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale is process-wide, so TearDown has to replace it. form is a member and
        // already built here; only QLocale objects made from now on pick up Russian.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        form.Start(&visitor, [](const QString &) { return 1; });
        form.show();
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    void type(const QString &text) { TypeText(form.GameEdit, text); }
    void enter() { QTest::keyClick(form.GameEdit, Qt::Key_Return); }
    QColor infoColor() const { return form.InfoLabel->palette().color(QPalette::WindowText); }

    // Declared before form and so destroyed after it, because Start is given its address.
    OneCreditVisitor visitor;
    TGameForm form;
};

// The starting score is 1000, so 1001 is the smallest bet it cannot cover. The refusal shows
// before Enter, and Enter must then change neither state nor score.
TEST_F(GameFormTest, ABetAboveTheScoreIsRefusedAsItIsTyped)
{
    EXPECT_EQ(form.ScoreLabel->text(), QStringLiteral("Счёт: 1000"));
    EXPECT_FALSE(form.BetLabel->isVisible());
    EXPECT_EQ(form.GameButton->text(), QStringLiteral("Поставить"));
    type(QStringLiteral("1001"));
    EXPECT_EQ(form.InfoLabel->text(), QStringLiteral("У вас недостаточно очков."));
    EXPECT_EQ(infoColor(), QColor(Qt::red));
    enter();
    EXPECT_EQ(form.Game()->State, TGame::gsBet);
    EXPECT_EQ(form.Game()->Score, 1000);

    // Without its last digit the bet is 100, which the score covers, so the message goes at once.
    QTest::keyClick(form.GameEdit, Qt::Key_Backspace);
    EXPECT_TRUE(form.InfoLabel->text().isEmpty());
    form.GameEdit->clear();
    type(QStringLiteral("2a0-0 "));
    EXPECT_EQ(form.GameEdit->text(), QStringLiteral("200")) << "only digits are typed";
    enter();
    EXPECT_EQ(form.Game()->State, TGame::gsGuess);
    // The stake leaves the score as soon as the bet is taken: 1000 - 200 = 800.
    EXPECT_EQ(form.ScoreLabel->text(), QStringLiteral("Счёт: 800"));
    EXPECT_TRUE(form.BetLabel->isVisible());
    EXPECT_EQ(form.BetLabel->text(), QStringLiteral("Ставка: 200"));
    EXPECT_EQ(form.TaskLabel->text(),
              QStringLiteral("03.11.2008 года Петров Пётр взял кредит.\nУгадайте сумму кредита."));
    EXPECT_EQ(form.GameEditLabel->text(), QStringLiteral("Ваш ответ:"));
    EXPECT_EQ(form.UnitsLabel->text(), QStringLiteral(", руб."));
    EXPECT_EQ(form.GameButton->text(), QStringLiteral("Проверить"));
    EXPECT_TRUE(form.GameEdit->text().isEmpty());
}

TEST_F(GameFormTest, AnAnswerOf0IsRefusedAndTheGuessGoesOn)
{
    type(QStringLiteral("200"));
    enter();
    type(QStringLiteral("0"));
    enter();
    EXPECT_EQ(form.Game()->State, TGame::gsGuess);
    EXPECT_FALSE(form.InfoLabel->text().isEmpty());
    EXPECT_EQ(infoColor(), QColor(Qt::red));

    form.GameEdit->clear();
    // The miss is measured against the answer, not the true sum: 10000 / 90000 gives 11,1%, while
    // 10000 / 100000 would give 10%.
    type(QStringLiteral("90000"));
    EXPECT_TRUE(form.InfoLabel->text().isEmpty());
    form.GameButton->click();
    EXPECT_EQ(form.Game()->State, TGame::gsResult);
    EXPECT_EQ(form.TaskLabel->text(),
              QStringLiteral("Петров Пётр взял кредит на сумму 100000 руб.\nВы ошиблись на 11,1%."));
    EXPECT_EQ(form.TaskLabel->palette().color(QPalette::WindowText), QColor(Qt::red));
    // A wrong answer costs nothing further, as the 200 was already taken with the bet.
    EXPECT_EQ(form.ScoreLabel->text(), QStringLiteral("Счёт: 800"));
    EXPECT_EQ(form.GameButton->text(), QStringLiteral("Еще разок"));
    enter();
    EXPECT_EQ(form.Game()->State, TGame::gsBet);
    EXPECT_EQ(form.GameEditLabel->text(), QStringLiteral("Ставка:"));
}

TEST_F(GameFormTest, PastedTextIsRefusedAsNotANumber)
{
    // setText gets letters past the digits-only typing, so the refusal has to come on Enter.
    form.GameEdit->setText(QStringLiteral("12abc"));
    // The list of shown texts is shared, and the check below compares all of it, so earlier
    // messages must go first.
    MessageBox::shownTexts().clear();
    MessageBox::setNextAnswer(QMessageBox::Ok);
    enter();
    EXPECT_EQ(MessageBox::shownTexts(), QStringList{QStringLiteral("«12abc» — не целое число.")});
    EXPECT_EQ(form.Game()->State, TGame::gsBet);
    EXPECT_EQ(form.Game()->Score, 1000);
}

TEST(GameFormStartTest, AnEmptyOfficeHasNothingToGuess)
{
    OneCreditVisitor visitor;
    visitor.hasCredit = false;
    TGameForm form;
    EXPECT_THROW(form.Start(nullptr, {}), Exception);
    // The Start that threw leaves the form usable: the same object is started again with a real
    // visitor.
    form.Start(&visitor, {});
    TypeText(form.GameEdit, QStringLiteral("300"));
    QTest::keyClick(form.GameEdit, Qt::Key_Return);
    // The bet of 300 is not taken when no credit can be had, so the score stays at 1000.
    EXPECT_EQ(form.Game()->State, TGame::gsBet);
    EXPECT_EQ(form.ScoreLabel->text(), QStringLiteral("Счёт: 1000"));
    EXPECT_TRUE(form.TaskLabel->text().startsWith(QStringLiteral("Угадывать пока нечего")));
}

TEST_F(GameFormTest, EveryControlIsNamedForAScreenReader)
{
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Игра :)"));
    EXPECT_EQ(form.GameEditLabel->buddy(), form.GameEdit);
    EXPECT_EQ(form.GameEdit->accessibleName(), QStringLiteral("Ставка:"));
    // Walking the children also covers a box or button added to the form later.
    for (QWidget *w : form.findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractButton *>(w)) {
            EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
        }
    }
    // The box and the button serve both bet and answer, so their spoken names must change with the
    // state.
    type(QStringLiteral("10"));
    enter();
    EXPECT_EQ(form.GameEdit->accessibleName(), QStringLiteral("Ваш ответ:"));
    EXPECT_EQ(form.GameButton->accessibleName(), QStringLiteral("Проверить"));
    QTest::keyClick(form.GameEdit, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << "Esc is the boss's button";
}

} // namespace
} // namespace quorvan::test
