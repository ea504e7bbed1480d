#pragma once

#include "Exceptions.h"
#include "ExtLabeledEdit.h"

class QTimer;

namespace quorvan {

class EConstraintEditException : public Exception {
public:
    using Exception::Exception;
};

// The input box of the editing dialogs: a pluggable validity check, CheckedText that refuses a
// failing text, and a signal once the user has paused typing.
class TConstraintedEdit : public TExtLabeledEdit {
    Q_OBJECT
public:
    explicit TConstraintedEdit(QWidget *parent = nullptr);

    QString ConstraintEditExceptionMessage = QStringLiteral("Не соблюдены ограничения, наложенные на поле ввода.");
    bool IsCheckOnChange = false;
    void SetIsCheckOnCreate(bool value);
    int TypeWaitTimeMs() const;
    void SetTypeWaitTimeMs(int ms);

    // answer: true when the text is acceptable; message and color go to the notify label.
    std::function<void(TConstraintedEdit *sender, const QString &text, bool &answer, QString &message, QColor &color)>
        OnConstraintCheck;
    std::function<void(TConstraintedEdit *sender)> OnTypoStop;

    void SetNotifyLabel(QLabel *label) override;
    virtual bool CheckConstraints();
    // The text when it passes the check; otherwise throws EConstraintEditException.
    virtual QString CheckedText();

signals:
    void typoStop();

private:
    void textChangedHandler();

    bool m_checkOnCreate = false;
    QTimer *m_typingTimer;
};

} // namespace quorvan
