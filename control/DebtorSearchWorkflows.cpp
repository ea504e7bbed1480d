// The search box of the main window: the borrowers list narrowed to whom the search finds.

#include "SystemController.h"

#include "DataAccessFacade.h"
#include "DebtorSearch.h"

namespace quorvan {

int TSystemController::SearchDebtors(const QString &text)
{
    if (!m_debtors) {
        return 0;
    }
    if (text.trimmed().isEmpty()) {
        refreshDebtors([this] { m_debtors->ClearRowFilter(); });
        return m_debtors->RecordCount();
    }
    const std::set<int> found = TDebtorSearch(m_facade.Connection).Find(text);
    const int key = m_debtors->FieldIndex(QStringLiteral("DebtorID"));
    refreshDebtors([&] {
        m_debtors->SetRowFilter([found, key](const std::vector<TFieldValue> &row) {
            return key >= 0 && found.count(row[static_cast<size_t>(key)].AsInt()) > 0;
        });
    });
    if (m_dialogs) {
        m_dialogs->ShowStatus(
            found.empty() ? QStringLiteral("По запросу «%1» никого не нашлось.").arg(text)
                          : QStringLiteral("По запросу «%1» найдено должников: %2.").arg(text).arg(found.size()));
    }
    return static_cast<int>(found.size());
}

} // namespace quorvan
