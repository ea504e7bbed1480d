// The main window's extras: the guessing game and the map search for the current debtor.

#include "ExtrasDesk.h"

#include "SystemController.h"

#include "DataAccessFacade.h"
#include "YandexMapsLauncher.h"

namespace quorvan {

void TExtrasDesk::PlayGame()
{
    if (m_dialogs) {
        m_dialogs->ExecuteGame(this);
    }
}

bool TExtrasDesk::GetRandomDebtorCredit(TDebtor *debtor, TCredit *credit)
{
    if (!debtor || !credit) {
        return false;
    }
    const int maxId = m_facade.GetMaxDebtorID();
    if (maxId < 1) {
        return false;
    }
    // Upwards from a random start, so a debtor right after a gap in the IDs comes up more often;
    // the credit is then chosen evenly among the debtor's credits, paid off or not.
    int id = static_cast<int>(m_random.bounded(maxId));
    while (id <= maxId && !m_facade.DebtorExists(id)) {
        ++id;
    }
    if (id > maxId) {
        return false;
    }
    TDebtor found;
    found.SetID(id);
    if (!m_facade.LoadDebtor(&found)) {
        return false;
    }
    TCreditsList credits;
    m_facade.LoadDebtorCredits(id, &credits);
    if (credits.Count() == 0) {
        return false;
    }
    *debtor = found;
    *credit = *credits.GetItem(static_cast<int>(m_random.bounded(credits.Count())));
    return true;
}

void TExtrasDesk::OpenMap()
{
    const int debtorId = m_main.GetCurrentDebtorID(m_debtors.get());
    if (!m_mapLauncher || !m_facade.DebtorExists(debtorId)) {
        return;
    }
    TDebtor debtor;
    debtor.SetID(debtorId);
    if (!m_facade.LoadDebtor(&debtor)) {
        return;
    }
    // Every part joined by one blank even when empty: the map service copes with the gaps.
    const bool opened = m_mapLauncher->ShowAddressOnMap(debtor.City + QLatin1Char(' ') + debtor.Street
                                                        + QLatin1Char(' ') + debtor.Building);
    if (m_dialogs) {
        // The browser opens in its own window, maybe behind this one; without one nothing happens at all.
        m_dialogs->ShowStatus(opened ? QStringLiteral("Адрес должника открыт на Яндекс.Картах в браузере.")
                                     : QStringLiteral("Не удалось открыть карту: на компьютере не настроен браузер "
                                                      "для веб-адресов."));
    }
}

} // namespace quorvan
