#pragma once

#include "BusyForm.h"

namespace quorvan {

class IUpdateSchedulesDelayInterface;

// The modal busy window "Индексация просрочек": shown exactly as long as the indexing runs.
class TScheduleDelayUpdateForm : public TBusyForm {
    Q_OBJECT
public:
    explicit TScheduleDelayUpdateForm(QWidget *parent = nullptr);
    // Runs the visitor's indexing behind the window; its error comes out of here after the window
    // has closed, once.
    // The number of delay marks the run changed.
    int Execute(IUpdateSchedulesDelayInterface *visitor);
};

} // namespace quorvan
