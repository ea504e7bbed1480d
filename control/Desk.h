#pragma once

#include "Access.h"
#include "DomainObjects.h"

#include <memory>

namespace quorvan {

class IControllerDialogs;
class TDataAccessFacade;
class TDataSet;
class TSystemController;

// What every desk shares with the main controller: the database, the dialogs, who acts, and the
// borrower under the list's cursor with his credits. A desk changes the office through its
// services and then tells the main controller once (TSystemController::OfficeChanged), which
// brings the views up to date.
class TDesk {
protected:
    explicit TDesk(TSystemController &main);
    ~TDesk() = default;
    TDesk(const TDesk &) = delete;
    TDesk &operator=(const TDesk &) = delete;

    TSystemController &m_main;
    TDataAccessFacade &m_facade;
    IControllerDialogs *const &m_dialogs;
    // The main controller's own: a new sign-in is seen by every desk at once.
    const TActor &m_actor;
    const std::unique_ptr<TDataSet> &m_debtors;
    TCreditsList &m_credits;
};

} // namespace quorvan
