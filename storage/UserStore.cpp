// Users live beside the office's own tables: a file made before them stays readable by earlier
// builds, and gets the table the first time a user is added.

#include "UserStore.h"

#include "Connection.h"
#include "Query.h"

namespace quorvan {

namespace {

constexpr double ForgetTriesAfterDays = 1.0;

TUserRecord readUser(const TQuery &q)
{
    TUserRecord user;
    user.ID = q.Value("UserID").AsInt();
    user.Login = q.Value("Login").AsString();
    user.FullName = q.Value("FullName").AsString();
    user.Role = RoleFromWord(q.RawText("Role")).value_or(TRole::Cashier);
    user.PasswordHash = q.RawText("PasswordHash");
    user.Active = q.Value("Active").AsInt() != 0;
    user.CreatedAt = q.Value("CreatedAt").IsNull() ? 0 : q.Value("CreatedAt").AsDateTime();
    user.LastSignIn = q.Value("LastSignIn").IsNull() ? 0 : q.Value("LastSignIn").AsDateTime();
    return user;
}

void bindMoment(TQuery &q, const char *name, TDateTime moment)
{
    if (moment == 0) {
        q.BindNull(name);
    } else {
        q.BindDateTime(name, moment);
    }
}

} // namespace

QString RoleWord(TRole role)
{
    switch (role) {
    case TRole::Cashier:
        return QStringLiteral("cashier");
    case TRole::Manager:
        return QStringLiteral("manager");
    case TRole::Admin:
        return QStringLiteral("admin");
    }
    return QString();
}

std::optional<TRole> RoleFromWord(const QString &word)
{
    for (TRole role : {TRole::Cashier, TRole::Manager, TRole::Admin}) {
        if (RoleWord(role) == word) {
            return role;
        }
    }
    return std::nullopt;
}

QString RoleCaption(TRole role)
{
    switch (role) {
    case TRole::Cashier:
        return QStringLiteral("Кассир");
    case TRole::Manager:
        return QStringLiteral("Менеджер");
    case TRole::Admin:
        return QStringLiteral("Администратор");
    }
    return QString();
}

bool TUserStore::Present()
{
    TQuery q(m_connection,
             {m_connection.IsServer() ? QStringLiteral("SELECT count(*) AS n FROM information_schema.tables WHERE "
                                                       "table_schema = current_schema() AND table_name = 'users'")
                                      : QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type = 'table' "
                                                       "AND name = 'Users'")});
    return q.Next() && q.Value("n").AsInt() == 1;
}

bool TUserStore::AnyUsers()
{
    if (!Present()) {
        return false;
    }
    TQuery q(m_connection, {QStringLiteral("SELECT count(*) AS n FROM Users")});
    return q.Next() && q.Value("n").AsInt() > 0;
}

std::optional<TUserRecord> TUserStore::Find(const QString &login)
{
    if (!Present()) {
        return std::nullopt;
    }
    TQuery q(m_connection, {QStringLiteral("SELECT * FROM Users WHERE Login = :Login")});
    q.BindString("Login", login.trimmed().toLower());
    if (!q.Next()) {
        return std::nullopt;
    }
    return readUser(q);
}

QList<TUserRecord> TUserStore::All()
{
    QList<TUserRecord> users;
    if (!Present()) {
        return users;
    }
    TQuery q(m_connection, {QStringLiteral("SELECT * FROM Users ORDER BY Login")});
    while (q.Next()) {
        users.append(readUser(q));
    }
    return users;
}

void TUserStore::Insert(TUserRecord *user)
{
    TQuery q(m_connection, {QStringLiteral("INSERT INTO Users (Login, FullName, Role, PasswordHash, Active, "
                                           "CreatedAt, LastSignIn)"),
                            QStringLiteral("VALUES (:Login, :FullName, :Role, :PasswordHash, :Active, :CreatedAt, "
                                           ":LastSignIn)")});
    user->Login = user->Login.trimmed().toLower();
    q.BindString("Login", user->Login);
    q.BindString("FullName", user->FullName);
    q.BindRawText("Role", RoleWord(user->Role));
    q.BindRawText("PasswordHash", user->PasswordHash);
    q.BindInteger("Active", user->Active ? 1 : 0);
    bindMoment(q, "CreatedAt", user->CreatedAt);
    bindMoment(q, "LastSignIn", user->LastSignIn);
    q.Exec();
    user->ID = int(m_connection.LastInsertRowId());
}

void TUserStore::Update(const TUserRecord &user)
{
    TQuery q(m_connection,
             {QStringLiteral("UPDATE Users SET FullName = :FullName, Role = :Role, PasswordHash = :PasswordHash, "
                             "Active = :Active, LastSignIn = :LastSignIn"),
              QStringLiteral("WHERE UserID = :UserID")});
    q.BindString("FullName", user.FullName);
    q.BindRawText("Role", RoleWord(user.Role));
    q.BindRawText("PasswordHash", user.PasswordHash);
    q.BindInteger("Active", user.Active ? 1 : 0);
    bindMoment(q, "LastSignIn", user.LastSignIn);
    q.BindInteger("UserID", user.ID);
    q.Exec();
}

TSignInTry TUserStore::CountTry(const QString &login, TDateTime nowUtc, int maxTries, int lockSeconds)
{
    TTransaction transaction(m_connection);
    TSignInTry result;
    {
        // One statement counts the try or finds the login closed; the row it takes stays taken
        // until the caller commits, so the next try at the same login waits for this decision.
        TQuery q(m_connection,
                 {QStringLiteral("INSERT INTO SignInTries (Login, FailedTries, LockedUntilUtc, LastTryUtc)"),
                  QStringLiteral("VALUES (:Login, 1, NULL, :Now)"), QStringLiteral("ON CONFLICT (Login) DO UPDATE SET"),
                  // A lock that has run out starts the count afresh.
                  QStringLiteral("FailedTries = CASE WHEN SignInTries.LockedUntilUtc IS NULL THEN "
                                 "SignInTries.FailedTries + 1 ELSE 1 END,"),
                  QStringLiteral("LockedUntilUtc = NULL, LastTryUtc = :Now"),
                  QStringLiteral("WHERE SignInTries.LockedUntilUtc IS NULL OR SignInTries.LockedUntilUtc <= :Now"),
                  QStringLiteral("RETURNING FailedTries")});
        q.BindString("Login", login);
        q.BindDateTime("Now", nowUtc);
        if (q.Next()) {
            result.Admitted = true;
            result.Tries = q.Value("FailedTries").AsInt();
        }
    }
    if (result.Admitted && result.Tries >= maxTries) {
        TQuery lock(m_connection,
                    {QStringLiteral("UPDATE SignInTries SET LockedUntilUtc = :Until WHERE Login = :Login")});
        lock.BindDateTime("Until", nowUtc + double(lockSeconds) / 86400.0);
        lock.BindString("Login", login);
        lock.Exec();
    }
    transaction.commit();
    return result;
}

void TUserStore::ForgetIdleTries(TDateTime nowUtc)
{
    TQuery q(m_connection, {QStringLiteral("DELETE FROM SignInTries WHERE LastTryUtc < :Before AND "
                                           "(LockedUntilUtc IS NULL OR LockedUntilUtc <= :Now)")});
    q.BindDateTime("Before", nowUtc - ForgetTriesAfterDays);
    q.BindDateTime("Now", nowUtc);
    q.Exec();
}

void TUserStore::ClearTries(const QString &login)
{
    TQuery q(m_connection, {QStringLiteral("DELETE FROM SignInTries WHERE Login = :Login")});
    q.BindString("Login", login.trimmed().toLower());
    q.Exec();
}

void TUserStore::SetLastSignIn(int userId, TDateTime moment)
{
    TQuery q(m_connection, {QStringLiteral("UPDATE Users SET LastSignIn = :LastSignIn WHERE UserID = :UserID")});
    bindMoment(q, "LastSignIn", moment);
    q.BindInteger("UserID", userId);
    q.Exec();
}

QString TUserStore::StandInHash()
{
    TQuery q(m_connection, {QStringLiteral("SELECT PasswordHash FROM SignInStandIn WHERE StandInID = 1")});
    return q.Next() ? q.RawText("PasswordHash") : QString();
}

void TUserStore::KeepStandInHash(const QString &hash)
{
    TQuery q(m_connection, {QStringLiteral("INSERT INTO SignInStandIn (StandInID, PasswordHash) VALUES (1, :Hash) "
                                           "ON CONFLICT (StandInID) DO NOTHING")});
    q.BindRawText("Hash", hash);
    q.Exec();
}

} // namespace quorvan
