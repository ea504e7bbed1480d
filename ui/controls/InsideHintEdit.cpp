#include "InsideHintEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace quorvan {

TInsideHintEdit::TInsideHintEdit(QWidget *parent) : QLineEdit(parent)
{
    // Repaint once the text becomes empty so the prompt comes back at once.
    connect(this, &QLineEdit::textChanged, this, [this] { update(); });
}

void TInsideHintEdit::SetInsideHint(const QString &hint)
{
    m_hint = hint;
    update();
}

void TInsideHintEdit::SetInsideHintColor(const QColor &color)
{
    m_hintColor = color;
    update();
}

bool TInsideHintEdit::IsInsideHintShown() const
{
    return text().isEmpty() && !m_hint.isEmpty() && !(m_focused && IsClearOnEnter);
}

void TInsideHintEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (IsInsideHintShown()) {
        QPainter painter(this);
        DrawInsideHint(painter);
    }
}

void TInsideHintEdit::DrawInsideHint(QPainter &painter)
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    QFont font = painter.font();
    font.setPointSizeF(this->font().pointSizeF());
    painter.setFont(font);
    painter.setPen(m_hintColor);
    painter.setClipRect(area);
    painter.drawText(area.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_hint);
}

void TInsideHintEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    m_focused = true;
    update();
}

void TInsideHintEdit::focusOutEvent(QFocusEvent *event)
{
    m_focused = false;
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace quorvan
