// Users live beside the office's own tables: a file made before them stays readable by earlier
// builds, and gets the table the first time a user is added.

#include "UserStore.h"

#include "Connection.h"
#include "Query.h"

namespace quorvan {

namespace {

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
    user.FailedTries = q.Value("FailedTries").AsInt();
    user.LockedUntil = q.Value("LockedUntil").IsNull() ? 0 : q.Value("LockedUntil").AsDateTime();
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
                                           "CreatedAt, LastSignIn, FailedTries, LockedUntil)"),
                            QStringLiteral("VALUES (:Login, :FullName, :Role, :PasswordHash, :Active, :CreatedAt, "
                                           ":LastSignIn, :FailedTries, :LockedUntil)")});
    user->Login = user->Login.trimmed().toLower();
    q.BindString("Login", user->Login);
    q.BindString("FullName", user->FullName);
    q.BindRawText("Role", RoleWord(user->Role));
    q.BindRawText("PasswordHash", user->PasswordHash);
    q.BindInteger("Active", user->Active ? 1 : 0);
    bindMoment(q, "CreatedAt", user->CreatedAt);
    bindMoment(q, "LastSignIn", user->LastSignIn);
    q.BindInteger("FailedTries", user->FailedTries);
    bindMoment(q, "LockedUntil", user->LockedUntil);
    q.Exec();
    user->ID = int(m_connection.LastInsertRowId());
}

void TUserStore::Update(const TUserRecord &user)
{
    TQuery q(m_connection,
             {QStringLiteral("UPDATE Users SET FullName = :FullName, Role = :Role, PasswordHash = :PasswordHash, "
                             "Active = :Active, LastSignIn = :LastSignIn, FailedTries = :FailedTries, "
                             "LockedUntil = :LockedUntil"),
              QStringLiteral("WHERE UserID = :UserID")});
    q.BindString("FullName", user.FullName);
    q.BindRawText("Role", RoleWord(user.Role));
    q.BindRawText("PasswordHash", user.PasswordHash);
    q.BindInteger("Active", user.Active ? 1 : 0);
    bindMoment(q, "LastSignIn", user.LastSignIn);
    q.BindInteger("FailedTries", user.FailedTries);
    bindMoment(q, "LockedUntil", user.LockedUntil);
    q.BindInteger("UserID", user.ID);
    q.Exec();
}

} // namespace quorvan
