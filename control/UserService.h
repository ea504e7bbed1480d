#pragma once

#include "Access.h"

#include <QList>
#include <QString>

namespace quorvan {

class TConnection;

// Users, their passwords and signing in. Passwords are kept only as Argon2id hashes; a wrong
// password and an unknown login get the same answer after the same work, and five wrong tries in a
// row close a login for a minute (in the database, so every workstation keeps to it).
class TUserService {
public:
    static constexpr int MaxFailedTries = 5;
    static constexpr int LockSeconds = 60;
    static constexpr int MinPasswordLength = 6;
    static const QString WrongSignInMessage;
    static const QString FirstUserAdminMessage;

    TUserService(TConnection &connection, const TActor &actor = TActor()) : m_connection(connection), m_actor(actor) {}
    // Whom the service acts for: the first user once he was added to a database without users.
    const TActor &Actor() const { return m_actor; }

    // Whether the database asks for a sign-in.
    bool HasUsers();
    // The signed-in user, or the Russian reason none is (the clock decides the lock).
    TActor SignIn(const QString &login, const QString &password);
    QList<TUserRecord> Users();
    // The first user of a database must be an administrator; later ones take an administrator.
    TUserRecord AddUser(const QString &login, const QString &fullName, TRole role, const QString &password);
    // The full name, the role and whether the login may sign in; the last active administrator
    // keeps his role and stays active.
    void UpdateUser(const QString &login, const QString &fullName, TRole role, bool active);
    void SetActive(const QString &login, bool active);
    // An administrator sets anyone's password, a user his own.
    void SetPassword(const QString &login, const QString &password);

    static QString HashPassword(const QString &password);
    static bool VerifyPassword(const QString &hash, const QString &password);
    // Why the password cannot be used; empty when it can.
    static QString PasswordProblem(const QString &password);

private:
    TUserRecord requireUser(const QString &login);
    void checkLastAdmin(const TUserRecord &before, TRole role, bool active);
    TConnection &m_connection;
    TActor m_actor;
};

} // namespace quorvan
