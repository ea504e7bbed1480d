#pragma once

#include <QDialog>
#include <exception>

namespace quorvan {

class IUpdateSchedulesDelayInterface;

// The modal busy window "Индексация просрочек": shown exactly as long as the indexing runs.
class TScheduleDelayUpdateForm : public QDialog {
    Q_OBJECT
public:
    explicit TScheduleDelayUpdateForm(QWidget *parent = nullptr);
    // Runs the visitor's indexing behind the window; its error comes out of here after the window
    // has closed, once — the start timer fires a single time.
    void Execute(IUpdateSchedulesDelayInterface *visitor);

private:
    void StartTimerTimer();

    IUpdateSchedulesDelayInterface *m_visitor = nullptr;
    std::exception_ptr m_error;
};

} // namespace quorvan
