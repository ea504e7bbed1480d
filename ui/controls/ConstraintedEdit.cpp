/*
 * Adds a validity check and a typing pause to the labelled edit. Each text change runs the check
 * if IsCheckOnChange is set and restarts the timer; when it runs out, OnTypoStop is called and
 * then typoStop is emitted.
 */
#include "ConstraintedEdit.h"

#include <QTimer>

namespace quorvan {

TConstraintedEdit::TConstraintedEdit(QWidget *parent) : TExtLabeledEdit(parent), m_typingTimer(new QTimer(this))
{
    m_typingTimer->setSingleShot(true);
    // The pause is a promise to the user: a coarse timer may fire up to 5 % early.
    m_typingTimer->setTimerType(Qt::PreciseTimer);
    m_typingTimer->setInterval(1000);
    connect(m_typingTimer, &QTimer::timeout, this, [this] {
        if (OnTypoStop) {
            OnTypoStop(this);
        }
        emit typoStop();
    });
    connect(this, &QLineEdit::textChanged, this, &TConstraintedEdit::textChangedHandler);
}

void TConstraintedEdit::SetIsCheckOnCreate(bool value)
{
    m_checkOnCreate = value;
    if (value) {
        CheckConstraints();
    }
}

int TConstraintedEdit::TypeWaitTimeMs() const
{
    return m_typingTimer->interval();
}

void TConstraintedEdit::SetTypeWaitTimeMs(int ms)
{
    m_typingTimer->setInterval(ms);
}

void TConstraintedEdit::SetNotifyLabel(QLabel *label)
{
    TExtLabeledEdit::SetNotifyLabel(label);
    // The check is repeated so that its message reaches the newly attached label.
    if (m_checkOnCreate) {
        CheckConstraints();
    }
}

bool TConstraintedEdit::CheckConstraints()
{
    bool answer = true;
    QString message;
    QColor color = Qt::black;
    // Clearing first removes an old message even when no check is installed, in which case every
    // text passes.
    ClearNotifyLabel();
    if (OnConstraintCheck) {
        OnConstraintCheck(this, text(), answer, message, color);
        ShowStringOnLabel(message, color);
    }
    return answer;
}

QString TConstraintedEdit::CheckedText()
{
    if (!CheckConstraints()) {
        throw EConstraintEditException(ConstraintEditExceptionMessage);
    }
    return text();
}

void TConstraintedEdit::textChangedHandler()
{
    if (IsCheckOnChange) {
        CheckConstraints();
    }
    // Restarting merges a burst into one notice: at 1000 ms, changes at 0, 400 and 900 ms give a
    // single one at 1900 ms.
    m_typingTimer->start();
}

} // namespace quorvan
