#pragma once

#include <QColor>
#include <QLineEdit>

namespace quorvan {

// A line edit that paints a grey prompt inside itself while it is empty. The prompt is paint
// only: the text stays empty.
class TInsideHintEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TInsideHintEdit(QWidget *parent = nullptr);

    void SetInsideHint(const QString &hint);
    QColor InsideHintColor() const { return m_hintColor; }
    void SetInsideHintColor(const QColor &color);
    // Hide the prompt while the edit has the keyboard focus.
    bool IsClearOnEnter = false;

    // Whether the prompt is painted now.
    bool IsInsideHintShown() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    virtual void DrawInsideHint(QPainter &painter);

private:
    QString m_hint;
    QColor m_hintColor{0xC0, 0xC0, 0xC0};
    bool m_focused = false;
};

} // namespace quorvan
