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
    // Wrong passwords in a row, and the moment the login opens again after too many (0: open).
    int FailedTries = 0;
    TDateTime LockedUntil = 0;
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

private:
    TConnection &m_connection;
};

} // namespace quorvan
