#pragma once

#include "UserStore.h"

#include <QString>

namespace quorvan {

class TConnection;

// Who is acting: the signed-in user, or nobody (a database without users, where everything is
// allowed as before users existed).
struct TActor {
    int UserID = -1;
    QString Login;
    QString FullName;
    TRole Role = TRole::Cashier;
    bool IsSignedIn() const { return UserID >= 0; }
};

// What the services ask before they change anything.
enum class TRight {
    TakePayments,
    EditBorrowers, // add and edit borrowers
    EditCredits,   // add credits, respites
    SetPenaltyTerms,
    DeleteBorrowers,
    DeleteCredits,
    ReversePayments,
    WaivePenalties,
    ManageUsers,
    EditCompany,
    RestoreCopy,
    ViewJournal,
    // A payment dated before the workstation's today.
    BackdatePayments,
    // Cash handed out of the desk on an expense order that pays out no credit (to the bank, the
    // change fund): a cashier takes money in, never hands it out on his own.
    IssueCash,
};

// The roles' rights. Every check goes through the database's users: while it has none, everyone
// may do everything.
class TAccess {
public:
    static TRole LeastRole(TRight right);
    static bool RoleMay(TRole role, TRight right) { return int(role) >= int(LeastRole(right)); }
    // "Удалять заёмщиков может только администратор." — the reason a role lower than the least
    // one is refused.
    static QString Refusal(TRight right);
    static const QString SignInFirstMessage;
    // Empty when the actor may; otherwise the Russian reason.
    static QString Problem(TConnection &connection, const TActor &actor, TRight right);
    // Throws the reason when the actor may not.
    static void Require(TConnection &connection, const TActor &actor, TRight right);
    // The same for a known role of a database with users (the windows grey out by it).
    static QString ProblemOfRole(const TActor &actor, TRight right);
};

} // namespace quorvan
