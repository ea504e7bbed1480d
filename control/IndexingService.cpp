#include "IndexingService.h"

#include "DataAccessFacade.h"
#include "PenaltyService.h"

#include <QtGlobal>

namespace quorvan {

bool TIndexingService::IsStale(TDateTime now) const
{
    return qAbs(HoursBetween(now, m_facade.GetLastSchedulesDelayUpdate())) > StaleAfterHours;
}

void TIndexingService::Run()
{
    // The penalties follow the same list of changed credits the delay marks do, read before the
    // marking empties it and kept up to date in the same transaction.
    TPenaltyService(m_facade).Store().Ensure();
    RunRetrying(m_facade.Connection, [this] {
        TTransaction transaction(m_facade.Connection, TWriteLock::Exclusive);
        TPenaltyService penalties(m_facade);
        bool everything = false;
        const QList<int> rechecked = penalties.Store().RecheckedCredits(&everything);
        m_facade.UpdateSchedulesDelay();
        penalties.RefreshAfterIndexing(rechecked, everything, Clock::Today());
        transaction.commit();
    });
}

} // namespace quorvan
