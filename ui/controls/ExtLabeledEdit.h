#pragma once

#include "InsideHintEdit.h"

#include <QLabel>
#include <QPointer>
#include <functional>

namespace quorvan {

// An edit that writes coloured messages to a companion label of the same window. The label is not
// owned; when it is destroyed the edit simply stops showing messages.
class TExtLabeledEdit : public TInsideHintEdit {
    Q_OBJECT
public:
    explicit TExtLabeledEdit(QWidget *parent = nullptr);

    QLabel *NotifyLabel() const { return m_label; }
    virtual void SetNotifyLabel(QLabel *label);
    bool IsColorSelfAsLabel = false;
    // May rewrite the message and its colour before they are shown.
    std::function<void(TExtLabeledEdit *sender, QString &text, QColor &color)> OnBeforeShowStringOnLabelEvent;

    void ShowStringOnLabel(QString text, QColor color);
    void ClearNotifyLabel();

private:
    QPointer<QLabel> m_label;
};

} // namespace quorvan
