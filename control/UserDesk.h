#pragma once

#include "Desk.h"

namespace quorvan {

// Who works: switching the signed-in user, the users' list and the operations journal.
class TUserDesk : public TDesk {
public:
    explicit TUserDesk(TSystemController &main) : TDesk(main) {}

    // "Файл → Сменить пользователя": a new sign-in; cancelled, the one signed in stays.
    void SwitchUser();
    // "Настройки → Пользователи…": open to anyone while the database has no users (the first one
    // is made there), to administrators afterwards.
    void ManageUsers();
    // "Журнал операций": administrators.
    void ShowAuditJournal();
};

} // namespace quorvan
