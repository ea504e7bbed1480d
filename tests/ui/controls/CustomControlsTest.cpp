/*
 * Exercises the shaking form, the two custom edits and the tree view on real, shown widgets, so
 * the checks read window positions, painted pixels and timer ticks. An event filter turns the
 * shake into a list of positions, and a pixel search tells a painted prompt from one merely
 * reported as shown. Callbacks on the checked edit are lambdas that write into locals of the test
 * or decide the outcome. Positions and focus mean something only once the window is exposed or
 * active, so the waits come before the measuring.
 */
#include "ConstraintedEdit.h"
#include "HeadShakeForm.h"
#include "NoHScrollTreeView.h"

#include <QAction>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace quorvan::test {
namespace {

// Records the horizontal positions a widget is moved to.
class MoveRecorder : public QObject {
public:
    explicit MoveRecorder(QWidget *w) : widget(w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Qt delivers Move after the new position is in effect, so x() already gives the place
        // moved to.
        if (event->type() == QEvent::Move) {
            xs.append(widget->x());
        }
        return false;
    }
    QWidget *widget;
    QList<int> xs;
};

TEST(HeadShakeTest, DefaultsMakeSixteenFadingMovesAndEndWhereTheyStarted)
{
    THeadShakeForm form;
    form.setGeometry(300, 200, 200, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Read only after the window is exposed, because the window system may place it elsewhere than
    // setGeometry asked.
    const int left = form.x();
    MoveRecorder moves(&form);
    form.Shake();
    QList<int> offsets;
    for (int x : moves.xs) {
        offsets.append(x - left);
    }
    // The width starts at 20 and drops by 3 with each pair: 20, 17, 14 down to 2, then 2 - 3 = -1,
    // which turns the eighth pair round to -1, 1. Eight pairs give the sixteen moves, and the
    // closing 0 is the return to the start.
    const QList<int> expected{20, -20, 17, -17, 14, -14, 11, -11, 8, -8, 5, -5, 2, -2, -1, 1, 0};
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(form.x(), left);
}

TEST(HeadShakeTest, NoShakesOnlyPutsTheFormBack)
{
    THeadShakeForm form;
    form.setGeometry(300, 200, 200, 100);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const int left = form.x();
    form.HeadShaker().ShakesCount = 0;
    MoveRecorder moves(&form);
    form.Shake();
    // Moving a window to where it already stands may or may not raise a Move event, so both
    // outcomes pass.
    EXPECT_TRUE(moves.xs.isEmpty() || moves.xs == QList<int>{left});
    EXPECT_EQ(form.x(), left);
    THeadShaker().ShakeForm(nullptr); // nothing to shake, nothing happens
}

TEST(HeadShakeTest, OkIsDisabledDuringTheShakeAndEnabledAfterAnError)
{
    THeadShakeForm form;
    QAction ok(QStringLiteral("OK"), &form);
    form.HeadShaker().DelayTime = 1;
    // Starts as true so that the test also fails if the timer never runs during the shake.
    bool enabledDuringShake = true;
    // A timer tick arrives while the shake pumps events.
    QTimer::singleShot(0, &form, [&] { enabledDuringShake = ok.isEnabled(); });
    form.show();
    form.ShakeWithActionDisabled(&ok);
    EXPECT_FALSE(enabledDuringShake);
    EXPECT_TRUE(ok.isEnabled());

    form.HeadShaker().ShakesCount = 1;
    // The exception starts inside the events the shake pumps and leaves through
    // ShakeWithActionDisabled, so the action has to be enabled again on that path too.
    QTimer::singleShot(0, &form, [] { throw Exception(QStringLiteral("сбой")); });
    EXPECT_THROW(form.ShakeWithActionDisabled(&ok), Exception);
    EXPECT_TRUE(ok.isEnabled());
}

// A colour no text antialiasing makes, so a pixel of it can only be the prompt.
const QColor HintTestColor(0x10, 0xC0, 0x30);

// Renders the widget to an image and stops at the first exact match. Blended edge pixels do not
// count, so at least one pixel must be covered fully by a letter's stroke.
bool hasHintPixels(QWidget *edit)
{
    const QImage image = edit->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == HintTestColor) {
                return true;
            }
        }
    }
    return false;
}

// Puts the edit beside a button so that focus has somewhere else to go. Both are children of the
// window, which deletes them; the raw pointers own nothing.
class HintEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new TInsideHintEdit(&window);
        other = new QPushButton(QStringLiteral("другой"), &window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->SetInsideHint(QStringLiteral("Начните набирать"));
        EXPECT_EQ(edit->InsideHintColor(), QColor(0xC0, 0xC0, 0xC0)) << "silver unless set otherwise";
        edit->SetInsideHintColor(HintTestColor);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void focus(QWidget *w)
    {
        w->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(w->hasFocus());
    }
    QWidget window;
    TInsideHintEdit *edit;
    QPushButton *other;
};

TEST_F(HintEditTest, ClearOnEnterHidesThePromptWhileFocused)
{
    edit->IsClearOnEnter = true;
    focus(other);
    EXPECT_TRUE(edit->IsInsideHintShown());
    EXPECT_TRUE(hasHintPixels(edit)) << "the prompt is painted in its colour";
    focus(edit);
    EXPECT_FALSE(edit->IsInsideHintShown());
    EXPECT_FALSE(hasHintPixels(edit));
    focus(other);
    EXPECT_TRUE(edit->IsInsideHintShown());
    EXPECT_EQ(edit->text(), QString()) << "the prompt is paint only";
}

TEST_F(HintEditTest, WithoutClearOnEnterThePromptStaysWhileFocused)
{
    // IsClearOnEnter is left at its default, which this test takes to be off.
    focus(edit);
    EXPECT_TRUE(edit->IsInsideHintShown());
    EXPECT_TRUE(hasHintPixels(edit));
}

TEST_F(HintEditTest, TextHidesThePromptAndClearingBringsItBack)
{
    focus(other);
    edit->setText(QStringLiteral("Иванов"));
    EXPECT_FALSE(edit->IsInsideHintShown());
    EXPECT_FALSE(hasHintPixels(edit));
    edit->clear();
    EXPECT_TRUE(edit->IsInsideHintShown());
    EXPECT_TRUE(hasHintPixels(edit));
}

TEST(ConstraintedEditTest, TypingPauseFiresOnceAfterTheLastOfFiveKeystrokes)
{
    TConstraintedEdit edit;
    // The pause exceeds the 200 ms gaps. A wait counted from the first key would be overdue by the
    // last one, 800 ms later, and would fire about 200 ms after it, failing the 500 ms check
    // below.
    edit.SetTypeWaitTimeMs(500);
    edit.show();
    QElapsedTimer sinceLastKey;
    QList<qint64> firedAfter;
    edit.OnTypoStop = [&](TConstraintedEdit *sender) {
        EXPECT_EQ(sender, &edit);
        firedAfter.append(sinceLastKey.elapsed());
    };
    // The keystrokes come 200 ms apart without the event loop running between them, as a person
    // types while the program is busy drawing: however slow the machine, the pause can only be
    // delivered after the last of them.
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        QTest::keyClick(&edit, c);
        sinceLastKey.start();
        QThread::msleep(200);
        EXPECT_TRUE(firedAfter.isEmpty()) << "no pause yet after " << c;
    }
    QElapsedTimer waited;
    waited.start();
    // The limit of 10 s turns a pause that never comes into a failure instead of a hang.
    while (firedAfter.isEmpty() && waited.elapsed() < 10000) {
        QTest::qWait(20);
    }
    QTest::qWait(100);
    ASSERT_EQ(firedAfter.size(), 1) << "one pause for the five keystrokes";
    EXPECT_GE(firedAfter[0], 500) << "the pause counts from the last keystroke";
    EXPECT_EQ(edit.text(), QStringLiteral("abcde"));
}

TEST(ConstraintedEditTest, CheckedTextRefusesAFailingTextAndShowsTheMessage)
{
    QWidget window;
    TConstraintedEdit edit(&window);
    auto *label = new QLabel(&window);
    edit.SetNotifyLabel(label);
    edit.OnConstraintCheck = [](TConstraintedEdit *, const QString &text, bool &answer, QString &message,
                                QColor &color) {
        bool isNumber = false;
        const int day = text.toInt(&isNumber);
        // 32 parses but is out of range, so it is refused; 15 passes. Text that is no number fails
        // on isNumber first.
        answer = isNumber && day >= 1 && day <= 31;
        if (!answer) {
            message = QStringLiteral("День от 1 до 31");
            color = Qt::red;
        }
    };
    edit.setText(QStringLiteral("32"));
    try {
        edit.CheckedText();
        FAIL() << "expected EConstraintEditException";
    } catch (const EConstraintEditException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не соблюдены ограничения, наложенные на поле ввода."));
    }
    EXPECT_EQ(label->text(), QStringLiteral("День от 1 до 31"));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(edit.text(), QStringLiteral("32"));

    edit.setText(QStringLiteral("15"));
    EXPECT_EQ(edit.CheckedText(), QStringLiteral("15"));
    EXPECT_EQ(label->text(), QString());
}

TEST(ConstraintedEditTest, CheckOnChangeOnCreateAndTheBeforeShowHook)
{
    QWidget window;
    TConstraintedEdit edit(&window);
    auto *label = new QLabel(&window);
    edit.OnConstraintCheck = [](TConstraintedEdit *, const QString &text, bool &answer, QString &message, QColor &) {
        answer = !text.isEmpty();
        message = answer ? QString() : QStringLiteral("пусто");
    };
    // Switched on while no label is attached, so the outcome for the empty text must still reach
    // the label set afterwards.
    edit.SetIsCheckOnCreate(true);
    edit.SetNotifyLabel(label);
    EXPECT_EQ(label->text(), QStringLiteral("пусто")) << "the label shows the initial check once attached";

    edit.IsCheckOnChange = true;
    edit.setText(QStringLiteral("x"));
    EXPECT_EQ(label->text(), QString());

    int hookCalls = 0;
    edit.IsColorSelfAsLabel = true;
    // Text and colour come by reference, so the hook can replace both before they are shown: red
    // becomes blue, and IsColorSelfAsLabel carries the blue to the edit's own text.
    edit.OnBeforeShowStringOnLabelEvent = [&](TExtLabeledEdit *, QString &text, QColor &color) {
        ++hookCalls;
        text = text.toUpper();
        color = Qt::blue;
    };
    edit.ShowStringOnLabel(QStringLiteral("внимание"), Qt::red);
    EXPECT_EQ(label->text(), QStringLiteral("ВНИМАНИЕ"));
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(Qt::blue));

    // The edit must notice the label's deletion, or the calls below would use a dangling pointer.
    delete label;
    EXPECT_EQ(edit.NotifyLabel(), nullptr);
    edit.ShowStringOnLabel(QStringLiteral("никуда"), Qt::red);
    EXPECT_EQ(hookCalls, 1) << "without a label the hook is not raised";
    edit.setText(QString()); // the check still runs and shows nothing
}

TEST(ConstraintedEditTest, WithoutACheckEveryTextPasses)
{
    TConstraintedEdit edit;
    QLabel label(QStringLiteral("старое"));
    edit.SetNotifyLabel(&label);
    edit.setText(QStringLiteral("что угодно"));
    EXPECT_EQ(edit.CheckedText(), QStringLiteral("что угодно"));
    EXPECT_EQ(label.text(), QString()) << "the check clears the label";
}

TEST(NoHScrollTreeViewTest, WideTextsNeverBringAHorizontalScrollBar)
{
    TNoHScrollTreeView view;
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QString(300, u'Ж')));
    view.setModel(&model);
    view.resize(120, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
}

// A row as high as the font's line cut the dots off Ё: "Ёлкина" showed as "Елкина".
TEST(NoHScrollTreeViewTest, ARowHoldsTheDotsOfЁ)
{
    TNoHScrollTreeView view;
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("Ёлкина Анна")));
    view.setModel(&model);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QRect row = view.visualRect(model.index(0, 0));
    // Measured against the bounds of the letter itself, since a font's line height may be less
    // than a capital with dots needs; two pixels are left over.
    EXPECT_GE(row.height(), view.fontMetrics().boundingRect(QStringLiteral("Ё")).height() + 2);
}

} // namespace
} // namespace quorvan::test
