#include "MessageBox.h"

#include <QAbstractButton>

namespace quorvan {

QMessageBox::StandardButton MessageBox::s_nextAnswer = QMessageBox::NoButton;

QMessageBox::StandardButton MessageBox::Show(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                             const QString &text, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    // The texts come with Windows line ends; a lone CR would show as a box glyph.
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (s_nextAnswer != QMessageBox::NoButton) {
        const QMessageBox::StandardButton answer = s_nextAnswer;
        s_nextAnswer = QMessageBox::NoButton;
        shownTexts().append(text);
        return answer;
    }
    QMessageBox box(icon, caption, shown, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) {
        box.setDefaultButton(defaultButton);
    }
    SetRussianButtonTexts(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

bool MessageBox::Question(QWidget *parent, const QString &caption, const QString &text)
{
    return Show(parent, QMessageBox::Warning, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void MessageBox::Error(QWidget *parent, const QString &caption, const QString &text)
{
    Show(parent, QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

void MessageBox::Information(QWidget *parent, const QString &caption, const QString &text)
{
    Show(parent, QMessageBox::Information, caption, text, QMessageBox::Ok);
}

void MessageBox::SetRussianButtonTexts(QMessageBox &box)
{
    // Set here rather than left to Qt's translation, which a copied program may lack.
    static const struct {
        QMessageBox::StandardButton button;
        const char16_t *text;
    } texts[] = {
        {QMessageBox::Yes, u"Да"},
        {QMessageBox::No, u"Нет"},
        {QMessageBox::Ok, u"OK"},
        {QMessageBox::Cancel, u"Отмена"},
        {QMessageBox::Close, u"Закрыть"},
        {QMessageBox::Retry, u"Повторить"},
        {QMessageBox::Abort, u"Прервать"},
        {QMessageBox::Ignore, u"Пропустить"},
        {QMessageBox::YesToAll, u"Да для всех"},
        {QMessageBox::NoToAll, u"Нет для всех"},
    };
    for (const auto &t : texts) {
        if (QAbstractButton *button = box.button(t.button)) {
            button->setText(QString::fromUtf16(t.text));
        }
    }
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton button)
{
    s_nextAnswer = button;
}

QStringList &MessageBox::shownTexts()
{
    static QStringList texts;
    return texts;
}

} // namespace quorvan
