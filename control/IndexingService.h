#pragma once

#include "DataAccessFacade.h"
#include "DateTime.h"

namespace quorvan {

// Delay indexing: marks each schedule row overdue or not as of today, and brings the stored penalty
// totals of the credits that changed or are overdue up to today. Run on opening a database,
// after every change of payments or schedules, and by the timer once the last run is stale.
class TIndexingService : public IUpdateSchedulesDelayInterface {
public:
    static constexpr int StaleAfterHours = 24;

    explicit TIndexingService(TDataAccessFacade &facade) : m_facade(facade) {}

    // More than a day from the last run, either way: a clock set back makes it stale too.
    bool IsStale(TDateTime now) const;
    void Run();
    // The busy dialog runs indexing through this.
    void UpdateSchedulesDelay() override { Run(); }

private:
    TDataAccessFacade &m_facade;
};

} // namespace quorvan
