#pragma once

#include <QDialog>

class QAction;

namespace quorvan {

// Jiggles a window left and right: the only feedback when OK is pressed on input that is not
// acceptable.
class THeadShaker {
public:
    int ShakesCount = 8;
    int ShakeMaxAmplitude = 20;
    int ShakeFading = 3;
    int DelayTime = 40;

    // Synchronous: pumps pending events between the moves so each one is painted.
    void ShakeForm(QWidget *form) const;
};

// The base of the dialogs that shake when their input is refused.
class THeadShakeForm : public QDialog {
    Q_OBJECT
public:
    explicit THeadShakeForm(QWidget *parent = nullptr);
    ~THeadShakeForm() override;

    void Shake();
    // The OK action's refusal: OK is disabled for the shake, so a second press cannot arrive while
    // events are pumped, and enabled again afterwards, also when the shake ends in an error.
    void ShakeWithActionDisabled(QAction *okAction);
    THeadShaker &HeadShaker() { return *m_shaker; }

private:
    std::unique_ptr<THeadShaker> m_shaker;
};

} // namespace quorvan
