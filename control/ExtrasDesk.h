#pragma once

#include "Desk.h"
#include "Game.h"

#include <QRandomGenerator>

namespace quorvan {

class TYandexMapsLauncher;

// The main window's extras: the guessing game and the map search for the current borrower.
class TExtrasDesk : public TDesk, public IDebtorsGameVisitor {
public:
    explicit TExtrasDesk(TSystemController &main) : TDesk(main) {}

    void PlayGame();
    // IDebtorsGameVisitor: a random debtor (scanning upwards from a random ID) and one of its credits.
    bool GetRandomDebtorCredit(TDebtor *debtor, TCredit *credit) override;
    void OpenMap();
    // The launcher is lent by the application.
    void SetMapLauncher(TYandexMapsLauncher *launcher) { m_mapLauncher = launcher; }

private:
    TYandexMapsLauncher *m_mapLauncher = nullptr;
    // Seeded once: rounds picked in quick succession must not repeat one another.
    QRandomGenerator m_random{QRandomGenerator::securelySeeded()};
};

} // namespace quorvan
