#pragma once

#include <QDialog>
#include <atomic>
#include <exception>
#include <thread>

namespace quorvan {

class IUpdateSchedulesDelayInterface;

// The modal busy window "Индексация просрочек": shown exactly as long as the indexing runs.
class TScheduleDelayUpdateForm : public QDialog {
    Q_OBJECT
public:
    explicit TScheduleDelayUpdateForm(QWidget *parent = nullptr);
    ~TScheduleDelayUpdateForm() override;
    // Runs the visitor's indexing behind the window; its error comes out of here after the window
    // has closed, once — the start timer fires a single time.
    void Execute(IUpdateSchedulesDelayInterface *visitor);

    // Esc does not close it: the window ends when the indexing does.
    void reject() override;

private:
    void StartTimerTimer();

    IUpdateSchedulesDelayInterface *m_visitor = nullptr;
    std::exception_ptr m_error;
    // The statements run beside the event loop so the busy picture keeps moving; nothing else
    // touches the database meanwhile, as the window is modal and timer work waits for it.
    std::thread m_worker;
    std::atomic<bool> m_done{false};
};

} // namespace quorvan
