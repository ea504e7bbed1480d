#include "IndexingService.h"

#include "DataAccessFacade.h"

#include <QtGlobal>

namespace quorvan {

bool TIndexingService::IsStale(TDateTime now) const
{
    return qAbs(HoursBetween(now, m_facade.GetLastSchedulesDelayUpdate())) > StaleAfterHours;
}

int TIndexingService::Run()
{
    return m_facade.UpdateSchedulesDelay();
}

} // namespace quorvan
