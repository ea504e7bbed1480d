/*
 * Stands in for the start-up windows so that code which asks questions can run without a user. A
 * test queues the expected windows in order, runs the code, and calls verifyDone at the end to
 * catch windows that were not shown. Each window call takes the next step through take(), checks
 * its texts and returns the scripted answer. An unexpected call fails the test without stopping it
 * and is answered as if the user had refused.
 */
#pragma once

#include "IStartUpUserInterface.h"

#include <QList>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace quorvan::test {

// Plays the user: each expected call in order, with the exact text it must show and the answer.
class ScriptedUserInterface : public IStartUpUserInterface {
public:
    enum Kind { Question, Error, Dialog };
    struct Step {
        Kind kind;
        QString text; // question or error text; unused for the dialog
        QString caption;
        bool answer;                  // Yes / OK
        QString fileName;             // chosen in the dialog
        std::function<void()> action; // runs when the step is reached (e.g. to throw)
    };

    // The caption is fixed here, so a question under another title fails the check in AskQuestion.
    void expectQuestion(const QString &text, bool yes, std::function<void()> action = {})
    {
        steps.append(
            {Question, text, QStringLiteral("Проблемы при подключении к базе данных."), yes, {}, std::move(action)});
    }
    void expectError(const QString &text) { steps.append({Error, text, QStringLiteral("Ошибка"), true, {}, {}}); }
    void expectDialog(bool ok, const QString &fileName = QString(), std::function<void()> action = {})
    {
        steps.append({Dialog, {}, {}, ok, fileName, std::move(action)});
    }
    void verifyDone() const { EXPECT_EQ(next, steps.size()) << "not every expected window was shown"; }

    bool AskQuestion(const QString &text, const QString &caption) override
    {
        const Step *s = take(Question);
        if (!s) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        EXPECT_EQ(text, s->text);
        EXPECT_EQ(caption, s->caption);
        // An empty std::function is false and would throw if called. The action runs after the
        // step has been taken, so if it throws, the script still moves on to the next step.
        if (s->action) {
            s->action();
        }
        return s->answer;
    }
    void ShowError(const QString &text, const QString &caption) override
    {
        const Step *s = take(Error);
        if (!s) {
            ADD_FAILURE() << "unexpected error box: " << text.toStdString();
            return;
        }
        EXPECT_EQ(text, s->text);
        EXPECT_EQ(caption, s->caption);
    }
    bool ExecuteConnectionDialog(QString &fileName) override
    {
        const Step *s = take(Dialog);
        if (!s) {
            ADD_FAILURE() << "unexpected connection dialog";
            return false;
        }
        // The step is read again after its action, through a pointer into steps, so an action must
        // not queue more steps.
        if (s->action) {
            s->action();
        }
        // On cancel the caller's file name is left untouched.
        if (s->answer) {
            fileName = s->fileName;
        }
        return s->answer;
    }

    QList<Step> steps;
    qsizetype next = 0;

private:
    // Hands out the next step, or null when the script has run out or the window is of another
    // kind. A mismatched step is used up as well.
    const Step *take(Kind kind)
    {
        if (next >= steps.size()) {
            return nullptr;
        }
        const Step *s = &steps[next++];
        // next has already moved on, so the step number in the message counts from 1.
        EXPECT_EQ(s->kind, kind) << "step " << next << " shows another window than expected";
        return s->kind == kind ? s : nullptr;
    }
};

} // namespace quorvan::test
