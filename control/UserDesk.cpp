// The controller's side of users: signing in, switching users, the users' list and the journal.

#include "UserDesk.h"

#include "SystemController.h"

#include "DataAccessFacade.h"
#include "Exceptions.h"
#include "UserService.h"

namespace quorvan {

bool SignInToDatabase(IUserDialogs &dialogs, TConnection &connection, const QString &database, TActor *actor)
{
    TUserService users(connection);
    if (!users.HasUsers()) {
        *actor = TActor();
        return true;
    }
    TActor signedIn;
    const bool done = dialogs.ExecuteSignIn(database, [&](const QString &login, const QString &password) {
        try {
            signedIn = users.SignIn(login, password);
            return QString();
        } catch (const Exception &e) {
            return e.message();
        }
    });
    if (done) {
        *actor = signedIn;
    }
    return done;
}

void TUserDesk::SwitchUser()
{
    TSystemController::TOperationGuard busy(m_main);
    if (!m_dialogs) {
        return;
    }
    if (!TUserService(m_facade.Connection).HasUsers()) {
        m_dialogs->ShowNotice(QStringLiteral("В базе данных нет пользователей: вход не нужен. Первого пользователя "
                                             "(администратора) можно добавить в меню Настройки → Пользователи."),
                              QStringLiteral("Сменить пользователя"));
        return;
    }
    TActor actor = m_actor;
    if (SignInToDatabase(*m_dialogs, m_facade.Connection, m_facade.Connection.FileName(), &actor)) {
        m_main.SetActor(actor);
    }
    m_main.ShowActor();
}

void TUserDesk::ManageUsers()
{
    TSystemController::TOperationGuard busy(m_main);
    if (!m_dialogs) {
        return;
    }
    TAccess::Require(m_facade.Connection, m_actor, TRight::ManageUsers);
    TUserService users(m_facade.Connection, m_actor);
    const bool hadUsers = users.HasUsers();
    m_dialogs->ExecuteUsers(users);
    // The first user was just made: from now on the program acts for someone signed in.
    if (!hadUsers && users.HasUsers()) {
        // The first administrator is signed in by making himself; asked only if that did not happen.
        TActor actor = users.Actor();
        if (!actor.IsSignedIn()) {
            SignInToDatabase(*m_dialogs, m_facade.Connection, m_facade.Connection.FileName(), &actor);
        }
        m_main.SetActor(actor);
    }
    m_main.ShowActor();
}

void TUserDesk::ShowAuditJournal()
{
    TSystemController::TOperationGuard busy(m_main);
    if (!m_dialogs) {
        return;
    }
    TAccess::Require(m_facade.Connection, m_actor, TRight::ViewJournal);
    TAuditStore journal(m_facade.Connection);
    TAuditJournalSource source;
    source.Select = [&journal](const TAuditFilter &filter) { return journal.Select(filter); };
    for (const TUserRecord &user : TUserService(m_facade.Connection).Users()) {
        source.Logins << user.Login;
    }
    source.Operations = journal.Operations();
    m_dialogs->ExecuteAuditJournal(source);
}

} // namespace quorvan
