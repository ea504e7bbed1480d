#pragma once

#include "DateTime.h"

namespace quorvan {

class TDataAccessFacade;

// Delay indexing: marks each schedule row overdue or not as of today. Run on opening a database,
// after every change of payments or schedules, and by the timer once the last run is stale.
class TIndexingService {
public:
    static constexpr int StaleAfterHours = 24;

    explicit TIndexingService(TDataAccessFacade &facade) : m_facade(facade) {}

    // More than a day from the last run, either way: a clock set back makes it stale too.
    bool IsStale(TDateTime now) const;
    // The number of delay marks set or taken away.
    int Run();

private:
    TDataAccessFacade &m_facade;
};

} // namespace quorvan
