// The summary window: the office's figures, and a borrower picked in it shown in the main list.

#include "SystemController.h"

#include "DashboardService.h"
#include "DataSet.h"

namespace quorvan {

TDashboard TSystemController::Dashboard()
{
    return TDashboardService(m_facade).Compute(Clock::Now());
}

void TSystemController::OpenDebtor(int debtorId)
{
    if (!m_debtors) {
        return;
    }
    const TFieldValue key(static_cast<qint64>(debtorId));
    if (!m_debtors->Locate(QStringLiteral("DebtorID"), key)) {
        // A search left the list narrowed to others: the whole list again, then the borrower.
        refreshDebtors([this] { m_debtors->ClearRowFilter(); });
        if (!m_debtors->Locate(QStringLiteral("DebtorID"), key) && m_dialogs) {
            m_dialogs->ShowStatus(QStringLiteral("Заёмщика нет в списке: снимите отбор по фамилии."));
        }
    }
}

} // namespace quorvan
