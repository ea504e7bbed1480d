#pragma once

#include "Access.h"

#include "DataAccessFacade.h"
#include "DateTime.h"

namespace quorvan {

// Delay indexing: marks each schedule row overdue or not as of today. Run on opening a database,
// after every change of payments or schedules, and by the timer once the last run is stale.
class TIndexingService {
public:
    static constexpr int StaleAfterHours = 24;

    explicit TIndexingService(TDataAccessFacade &facade, const TActor &actor = TActor())
        : m_facade(facade), m_actor(actor)
    {
    }

    // More than a day from the last run, either way: a clock set back makes it stale too.
    bool IsStale(TDateTime now) const;
    // A run that is part of something else (opening a database, after a payment, the timer); the
    // number of delay marks set or taken away.
    int Run();
    // A run someone asked for, entered in the operations journal with it.
    void RunRecorded();
    // The journal's entry of a run made by the indexing window, after the run given.
    void RecordRun(TDateTime previousRun);

private:
    TDataAccessFacade &m_facade;
    TActor m_actor;
};

} // namespace quorvan
