#pragma once

#include <QDialog>
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace quorvan {

// A modal busy window shown exactly as long as its work runs beside the event loop; the work's
// error comes out of Execute after the window has closed.
class TBusyForm : public QDialog {
    Q_OBJECT
public:
    TBusyForm(const QString &text, QWidget *parent = nullptr);
    ~TBusyForm() override;
    void Execute(const std::function<void()> &work);
    // Esc does not close it: the window ends when the work does.
    void reject() override;

protected:
    // For a busy window with a face of its own: the running and the closing, without the contents.
    explicit TBusyForm(QWidget *parent);

private:
    std::function<void()> m_work;
    std::exception_ptr m_error;
    std::thread m_worker;
    std::atomic<bool> m_done{false};
};

} // namespace quorvan
