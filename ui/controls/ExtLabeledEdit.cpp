/*
 * Writes a message and its colour to the attached label, after a hook has had the chance to change
 * both. Clearing takes the same path with an empty text in black.
 */
#include "ExtLabeledEdit.h"

#include <QLabel>

namespace quorvan {

namespace {
void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    // QLabel draws with WindowText and QLineEdit with Text, so both roles are set.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}
} // namespace

TExtLabeledEdit::TExtLabeledEdit(QWidget *parent) : TInsideHintEdit(parent) {}

void TExtLabeledEdit::SetNotifyLabel(QLabel *label)
{
    m_label = label;
}

void TExtLabeledEdit::ShowStringOnLabel(QString text, QColor color)
{
    if (!m_label) {
        return;
    }
    if (OnBeforeShowStringOnLabelEvent) {
        OnBeforeShowStringOnLabelEvent(this, text, color);
    }
    setTextColor(m_label, color);
    m_label->setText(text);
    if (IsColorSelfAsLabel) {
        setTextColor(this, color);
    }
}

void TExtLabeledEdit::ClearNotifyLabel()
{
    ShowStringOnLabel(QString(), Qt::black);
}

} // namespace quorvan
