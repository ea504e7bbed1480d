#pragma once

#include <QMessageBox>
#include <QStringList>

namespace quorvan {

// Every application message box goes through here, so tests can answer them: setNextAnswer makes
// the next box return at once with that button, and the shown texts are kept for assertions.
class MessageBox {
public:
    static QMessageBox::StandardButton Show(QWidget *parent, QMessageBox::Icon icon, const QString &caption,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static bool Question(QWidget *parent, const QString &caption, const QString &text);
    static void Error(QWidget *parent, const QString &caption, const QString &text);
    static void Information(QWidget *parent, const QString &caption, const QString &text);
    // "Да", "Нет", "Отмена"… on the standard buttons the box has, whatever Qt's own language is.
    static void SetRussianButtonTexts(QMessageBox &box);

    static void setNextAnswer(QMessageBox::StandardButton button);
    // Texts of the boxes answered through setNextAnswer, oldest first.
    static QStringList &shownTexts();

private:
    static QMessageBox::StandardButton s_nextAnswer;
};

} // namespace quorvan
