#pragma once

#include <QDialog>
#include <QRandomGenerator>

class QAction;
class QLabel;
class QLineEdit;

namespace quorvan {

// "Безопасное продолжение": nothing is deleted until the four digits shown are typed back.
class TSafeDeleteForm : public QDialog {
    Q_OBJECT
public:
    explicit TSafeDeleteForm(QWidget *parent = nullptr);
    void SetAlertText(const QString &text);
    // A new code each time; true only after the right code was typed and OK pressed.
    bool Execute();
    QString Code() const { return m_code; }

    QLabel *AlertLabel, *CodeLabel;
    QLineEdit *CodeEdit;
    QAction *OkAction, *CancelAction;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void newCode();

    QString m_code;
    // Each window draws from its own generator, seeded from the system's entropy.
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};

} // namespace quorvan
