#include "UserService.h"

#include "AuditLog.h"
#include "Connection.h"
#include "DataAccessFacade.h"
#include "Exceptions.h"

#include <sodium.h>

namespace quorvan {

namespace {

void requireSodium()
{
    if (sodium_init() < 0) {
        throw Exception(QStringLiteral("Не удалось подготовить шифрование паролей."));
    }
}

// The hash an unknown login's password is checked against. Made once per database and kept with
// the users, so that an unknown login costs what a wrong password does in every process: a hash
// made anew in each would take as long again, and tell the two apart.
QString keptStandIn(TUserStore &store)
{
    QString hash = store.StandInHash();
    if (hash.isEmpty()) {
        store.KeepStandInHash(TUserService::HashPassword(QStringLiteral("не пароль никого")));
        hash = store.StandInHash();
    }
    return hash;
}

QString normalLogin(const QString &login)
{
    return login.trimmed().toLower();
}

} // namespace

const QString TUserService::WrongSignInMessage = QStringLiteral("Неверное имя пользователя или пароль.");
const QString TUserService::FirstUserAdminMessage =
    QStringLiteral("Первым пользователем базы данных должен быть администратор.");

QString TUserService::HashPassword(const QString &password)
{
    requireSodium();
    const QByteArray utf8 = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0) {
        throw Exception(QStringLiteral("Не хватило памяти, чтобы зашифровать пароль."));
    }
    return QString::fromLatin1(hash);
}

bool TUserService::VerifyPassword(const QString &hash, const QString &password)
{
    requireSodium();
    const QByteArray stored = hash.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size()))
           == 0;
}

QString TUserService::PasswordProblem(const QString &password)
{
    // Characters as a person counts them: a sign outside the first plane is one, not two halves.
    if (password.toUcs4().size() < MinPasswordLength) {
        return QStringLiteral("Пароль должен быть не короче %1 знаков.").arg(MinPasswordLength);
    }
    return QString();
}

bool TUserService::HasUsers()
{
    return TUserStore(m_connection).AnyUsers();
}

TActor TUserService::SignIn(const QString &login, const QString &password)
{
    const QString name = normalLogin(login);
    TUserStore store(m_connection);
    const QString standIn = keptStandIn(store);
    const TDateTime nowUtc = Clock::NowUtc();
    store.ForgetIdleTries(nowUtc);
    // The try is counted, and the lock decided, before the password is checked: tries started
    // together are counted one after another, so no more than MaxFailedTries are ever checked.
    // Known and unknown logins go the same way, to the same answers.
    TSignInTry counted;
    std::optional<TUserRecord> user;
    RunRetrying(m_connection, [&] {
        TTransaction transaction(m_connection);
        counted = store.CountTry(name, nowUtc, MaxFailedTries, LockSeconds);
        user = store.Find(name);
        transaction.commit();
    });
    if (!counted.Admitted) {
        throw Exception(QStringLiteral("После %1 неверных паролей вход под именем %2 закрыт на минуту. "
                                       "Повторите позже.")
                            .arg(MaxFailedTries)
                            .arg(name));
    }
    const bool right = VerifyPassword(user ? user->PasswordHash : standIn, password) && user;
    if (!right) {
        throw Exception(WrongSignInMessage);
    }
    RunRetrying(m_connection, [&] {
        TTransaction transaction(m_connection);
        store.ClearTries(name);
        if (user->Active) {
            store.SetLastSignIn(user->ID, Clock::Now());
        }
        transaction.commit();
    });
    if (!user->Active) {
        throw Exception(QStringLiteral("Пользователь %1 отключён администратором.").arg(user->Login));
    }
    TActor actor;
    actor.UserID = user->ID;
    actor.Login = user->Login;
    actor.FullName = user->FullName;
    actor.Role = user->Role;
    return actor;
}

QList<TUserRecord> TUserService::Users()
{
    return TUserStore(m_connection).All();
}

TUserRecord TUserService::requireUser(const QString &login)
{
    const std::optional<TUserRecord> user = TUserStore(m_connection).Find(normalLogin(login));
    if (!user) {
        throw Exception(QStringLiteral("Пользователя %1 нет.").arg(normalLogin(login)));
    }
    return *user;
}

TUserRecord TUserService::AddUser(const QString &login, const QString &fullName, TRole role, const QString &password)
{
    TUserRecord user;
    user.Login = normalLogin(login);
    user.FullName = fullName.trimmed();
    user.Role = role;
    if (user.Login.isEmpty()) {
        throw Exception(QStringLiteral("Не задано имя для входа."));
    }
    for (const QChar c : user.Login) {
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'_' || c == u'-')) {
            throw Exception(QStringLiteral("Имя для входа может состоять только из букв, цифр, точек, дефисов и "
                                           "подчёркиваний."));
        }
    }
    if (user.FullName.isEmpty()) {
        throw Exception(QStringLiteral("Не задано полное имя пользователя: оно печатается в квитанциях."));
    }
    const QString passwordProblem = PasswordProblem(password);
    if (!passwordProblem.isEmpty()) {
        throw Exception(passwordProblem);
    }
    user.PasswordHash = HashPassword(password);
    {
        // Made with the first user, before anyone signs in.
        TUserStore store(m_connection);
        keptStandIn(store);
    }
    bool first = false;
    RunRetrying(m_connection, [&] {
        TTransaction transaction(m_connection);
        TUserStore store(m_connection);
        first = !store.AnyUsers();
        if (first) {
            if (role != TRole::Admin) {
                throw Exception(FirstUserAdminMessage);
            }
        } else {
            TAccess::Require(m_connection, m_actor, TRight::ManageUsers);
        }
        if (store.Find(user.Login)) {
            throw Exception(QStringLiteral("Пользователь %1 уже есть.").arg(user.Login));
        }
        user.CreatedAt = Clock::Now();
        store.Insert(&user);
        // The first user signs his own creation.
        const TActor author = m_actor.IsSignedIn() ? m_actor : TActor{user.ID, user.Login, user.FullName, user.Role};
        TAuditLog(m_connection, author)
            .Record(AuditOp::UserAdded, QStringLiteral("Пользователь"), user.Login, -1, QString(), DescribeUser(user));
        transaction.commit();
    });
    // The first administrator has just chosen his password: he is signed in, so that he can go on
    // to add the next users at once.
    if (first && !m_actor.IsSignedIn()) {
        m_actor = TActor{user.ID, user.Login, user.FullName, user.Role};
    }
    return user;
}

void TUserService::checkLastAdmin(const TUserRecord &before, TRole role, bool active)
{
    if (before.Role != TRole::Admin || !before.Active || (role == TRole::Admin && active)) {
        return;
    }
    int admins = 0;
    for (const TUserRecord &user : TUserStore(m_connection).All()) {
        if (user.Role == TRole::Admin && user.Active) {
            ++admins;
        }
    }
    if (admins <= 1) {
        throw Exception(QStringLiteral("%1 — последний администратор: сначала назначьте другого.").arg(before.Login));
    }
}

void TUserService::UpdateUser(const QString &login, const QString &fullName, TRole role, bool active)
{
    RunRetrying(m_connection, [&] {
        TTransaction transaction(m_connection);
        TAccess::Require(m_connection, m_actor, TRight::ManageUsers);
        const TUserRecord before = requireUser(login);
        checkLastAdmin(before, role, active);
        TUserRecord after = before;
        if (!fullName.trimmed().isEmpty()) {
            after.FullName = fullName.trimmed();
        }
        after.Role = role;
        after.Active = active;
        TUserStore(m_connection).Update(after);
        TAuditLog(m_connection, m_actor)
            .RecordChange(AuditOp::UserEdited, QStringLiteral("Пользователь"), after.Login, -1, DescribeUser(before),
                          DescribeUser(after));
        transaction.commit();
    });
}

void TUserService::SetActive(const QString &login, bool active)
{
    const TUserRecord user = requireUser(login);
    UpdateUser(user.Login, user.FullName, user.Role, active);
}

void TUserService::SetPassword(const QString &login, const QString &password)
{
    const QString problem = PasswordProblem(password);
    if (!problem.isEmpty()) {
        throw Exception(problem);
    }
    const QString hash = HashPassword(password);
    RunRetrying(m_connection, [&] {
        TTransaction transaction(m_connection);
        TUserRecord user = requireUser(login);
        if (!(m_actor.IsSignedIn() && m_actor.UserID == user.ID)) {
            TAccess::Require(m_connection, m_actor, TRight::ManageUsers);
        }
        user.PasswordHash = hash;
        TUserStore(m_connection).Update(user);
        TUserStore(m_connection).ClearTries(user.Login);
        // The journal says that it changed, never what to.
        TAuditLog(m_connection, m_actor)
            .Record(AuditOp::UserPassword, QStringLiteral("Пользователь"), user.Login, -1, QString(),
                    QStringLiteral("Пароль изменён"));
        transaction.commit();
    });
}

} // namespace quorvan
