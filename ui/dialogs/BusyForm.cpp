/*
 * Runs work on a separate thread while a modal window keeps the event loop going. When the work
 * ends, the worker queues accept to the window's thread; Execute then joins the worker and
 * rethrows any error in the caller's thread.
 */
#include "BusyForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvan {

TBusyForm::TBusyForm(QWidget *parent) : QDialog(parent)
{
    // Customised hints without a close button leave only the title bar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
}

TBusyForm::TBusyForm(const QString &text, QWidget *parent) : TBusyForm(parent)
{
    setObjectName(QStringLiteral("BusyForm"));
    setWindowTitle(text);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(text + QStringLiteral(", пожалуйста, подождите."), this);
    label->setObjectName(QStringLiteral("BusyLabel"));
    layout->addWidget(label);
    auto *busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("BusyBar"));
    busy->setAccessibleName(text);
    // An empty range makes the bar show activity without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    layout->addWidget(busy);
}

TBusyForm::~TBusyForm()
{
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void TBusyForm::reject()
{
    if (m_done) {
        QDialog::reject();
    }
}

void TBusyForm::Execute(const std::function<void()> &work)
{
    m_work = work;
    m_error = nullptr;
    // The timer fires inside exec(), so the window gets a moment to appear before the work starts.
    QTimer::singleShot(50, this, [this] {
        m_worker = std::thread([this] {
            try {
                m_work();
            } catch (...) {
                m_error = std::current_exception();
            }
            m_done = true;
            // Widgets may be touched only from the GUI thread, hence the queued call.
            QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        });
    });
    exec();
    // Joining first guarantees that the worker has finished with m_error before it is read.
    if (m_worker.joinable()) {
        m_worker.join();
    }
    if (m_error) {
        std::rethrow_exception(m_error);
    }
}

} // namespace quorvan
