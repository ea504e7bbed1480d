#include "HeadShakeForm.h"

#include <QAction>
#include <QCoreApplication>
#include <QThread>

namespace quorvan {

void THeadShaker::ShakeForm(QWidget *form) const
{
    if (!form) {
        return;
    }
    const int left = form->x();
    auto moveTo = [this, form](int x) {
        form->move(x, form->y());
        QCoreApplication::processEvents();
        QThread::msleep(static_cast<unsigned long>(qMax(0, DelayTime)));
    };
    for (int i = 0; i < ShakesCount; ++i) {
        moveTo(left + ShakeMaxAmplitude - i * ShakeFading);
        moveTo(left - ShakeMaxAmplitude + i * ShakeFading);
    }
    form->move(left, form->y());
}

THeadShakeForm::THeadShakeForm(QWidget *parent) : QDialog(parent), m_shaker(std::make_unique<THeadShaker>()) {}

THeadShakeForm::~THeadShakeForm() = default;

void THeadShakeForm::Shake()
{
    m_shaker->ShakeForm(this);
}

void THeadShakeForm::ShakeWithActionDisabled(QAction *okAction)
{
    struct Reenable {
        QAction *action;
        ~Reenable()
        {
            if (action) {
                action->setEnabled(true);
            }
        }
    } guard{okAction};
    if (okAction) {
        okAction->setEnabled(false);
    }
    Shake();
}

} // namespace quorvan
