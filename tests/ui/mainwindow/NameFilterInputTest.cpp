#include "ConstraintedEdit.h"
#include "KeyTyping.h"
#include "MainForm.h"
#include "MessageBox.h"

#include <gtest/gtest.h>

namespace quorvan {
namespace {

// The name filter compares a prefix of the stored surname, whose column holds 255 characters: a
// longer text could only end in an error box, so the box does not take it.
TEST(NameFilterInputTest, TheFilterBoxTakesNoMoreThanTheStoredWidth)
{
    TMainForm form;
    MessageBox::setNextAnswer(QMessageBox::Ok); // answered at once should a box come anyway
    MessageBox::shownTexts().clear();
    form.NameFilterEdit->setFocus();
    test::TypeText(form.NameFilterEdit, QStringLiteral("Иванов") + QString(260, u'а'));
    EXPECT_EQ(form.NameFilterEdit->text(), QStringLiteral("Иванов") + QString(249, u'а'));
    EXPECT_TRUE(MessageBox::shownTexts().isEmpty()) << MessageBox::shownTexts().join(u'|').toStdString();
    MessageBox::setNextAnswer(QMessageBox::NoButton);
}

} // namespace
} // namespace quorvan
