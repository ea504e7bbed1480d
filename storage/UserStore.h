#pragma once

#include "DateTime.h"

#include <QList>
#include <QString>
#include <optional>

namespace quorvan {

class TConnection;

// What a user may do grows with the role: each one may do all the one before it may.
enum class TRole { Cashier = 0, Manager = 1, Admin = 2 };

// The stored word of a role ("cashier", "manager", "admin") and back; unknown words give nothing.
QString RoleWord(TRole role);
std::optional<TRole> RoleFromWord(const QString &word);
// The role as the windows and the journal name it ("Кассир"…).
QString RoleCaption(TRole role);

struct TUserRecord {
    int ID = -1;
    QString Login; // kept in lower case: logins are told apart without regard to case
    QString FullName;
    TRole Role = TRole::Cashier;
    QString PasswordHash; // Argon2id, in libsodium's self-describing text form
    bool Active = true;
    TDateTime CreatedAt = 0;
    TDateTime LastSignIn = 0; // 0 before the first sign-in
};

// What counting one sign-in try decided: whether the password may be checked at all, and how many
// tries in a row the login has had with this one.
struct TSignInTry {
    bool Admitted = false;
    int Tries = 0;
};

// The users of a database, in a table of their own made on first use by a connection (on the file
// and on the server alike). A database without the table, or with an empty one, has no users.
class TUserStore {
public:
    explicit TUserStore(TConnection &connection) : m_connection(connection) {}

    // Whether the table exists (asks, never makes it: a file opened for reading only stays as is).
    bool Present();
    bool AnyUsers();
    std::optional<TUserRecord> Find(const QString &login);
    QList<TUserRecord> All();
    // Sets the record's ID.
    void Insert(TUserRecord *user);
    // Everything but the login and the creation time, by ID.
    void Update(const TUserRecord &user);

    // Counts a try and, at the MaxTries-th in a row, closes the login until NowUtc + LockSeconds.
    // Refused (not admitted, nothing counted) while the login is closed. Inside the caller's
    // transaction; the counting statement takes the row, so a parallel try waits for the decision.
    TSignInTry CountTry(const QString &login, TDateTime nowUtc, int maxTries, int lockSeconds);
    // A login nobody has tried for a day, and that is not closed, is forgotten: typed names that
    // are no one's must not pile up without end. Its own statement, outside any counting.
    void ForgetIdleTries(TDateTime nowUtc);
    // A right password, or a new one: the count starts afresh and a lock is lifted.
    void ClearTries(const QString &login);
    void SetLastSignIn(int userId, TDateTime moment);
    // The hash an unknown login's password is checked against, made once per database; empty
    // while none is kept. KeepStandInHash keeps the first one given.
    QString StandInHash();
    void KeepStandInHash(const QString &hash);

private:
    TConnection &m_connection;
};

} // namespace quorvan
