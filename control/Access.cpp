#include "Access.h"

#include "Exceptions.h"

namespace quorvan {

const QString TAccess::SignInFirstMessage =
    QStringLiteral("В базе данных есть пользователи: войдите под своим именем, чтобы вносить изменения.");

TRole TAccess::LeastRole(TRight right)
{
    switch (right) {
    case TRight::TakePayments:
        return TRole::Cashier;
    case TRight::EditBorrowers:
    case TRight::EditCredits:
    case TRight::SetPenaltyTerms:
    case TRight::IssueCash:
        return TRole::Manager;
    case TRight::DeleteBorrowers:
    case TRight::DeleteCredits:
    case TRight::ReversePayments:
    case TRight::WaivePenalties:
    case TRight::ManageUsers:
    case TRight::EditCompany:
    case TRight::RestoreCopy:
    case TRight::ViewJournal:
    case TRight::BackdatePayments:
        return TRole::Admin;
    }
    return TRole::Admin;
}

QString TAccess::Refusal(TRight right)
{
    const bool admin = LeastRole(right) == TRole::Admin;
    const QString who = admin ? QStringLiteral("только администратор") : QStringLiteral("менеджер или администратор");
    switch (right) {
    case TRight::TakePayments:
        return QStringLiteral("Принимать платежи может кассир, менеджер или администратор.");
    case TRight::EditBorrowers:
        return QStringLiteral("Добавлять и изменять заёмщиков может %1.").arg(who);
    case TRight::EditCredits:
        return QStringLiteral("Выдавать кредиты и давать отсрочки может %1.").arg(who);
    case TRight::SetPenaltyTerms:
        return QStringLiteral("Менять условия пеней может %1.").arg(who);
    case TRight::DeleteBorrowers:
        return QStringLiteral("Удалять заёмщиков может %1.").arg(who);
    case TRight::DeleteCredits:
        return QStringLiteral("Удалять кредиты может %1.").arg(who);
    case TRight::ReversePayments:
        return QStringLiteral("Отменять платежи может %1.").arg(who);
    case TRight::WaivePenalties:
        return QStringLiteral("Списывать пени может %1.").arg(who);
    case TRight::ManageUsers:
        return QStringLiteral("Управлять пользователями может %1.").arg(who);
    case TRight::EditCompany:
        return QStringLiteral("Менять реквизиты организации может %1.").arg(who);
    case TRight::RestoreCopy:
        return QStringLiteral("Восстанавливать базу данных из копии может %1.").arg(who);
    case TRight::ViewJournal:
        return QStringLiteral("Журнал операций может смотреть %1.").arg(who);
    case TRight::BackdatePayments:
        return QStringLiteral("Вносить платёж задним числом может %1.").arg(who);
    case TRight::IssueCash:
        return QStringLiteral("Выдавать наличные из кассы по расходному ордеру может %1.").arg(who);
    }
    return QString();
}

QString TAccess::ProblemOfRole(const TActor &actor, TRight right)
{
    if (!actor.IsSignedIn()) {
        return SignInFirstMessage;
    }
    return RoleMay(actor.Role, right) ? QString() : Refusal(right);
}

QString TAccess::Problem(TConnection &connection, const TActor &actor, TRight right)
{
    TUserStore users(connection);
    if (!users.AnyUsers()) {
        return QString();
    }
    if (actor.IsSignedIn()) {
        // The role as stored now: one taken away on another workstation counts at once.
        const std::optional<TUserRecord> stored = users.Find(actor.Login);
        if (!stored || !stored->Active) {
            return QStringLiteral("Пользователь %1 отключён: войдите под другим именем.").arg(actor.Login);
        }
        TActor current = actor;
        current.Role = stored->Role;
        return ProblemOfRole(current, right);
    }
    return SignInFirstMessage;
}

void TAccess::Require(TConnection &connection, const TActor &actor, TRight right)
{
    const QString problem = Problem(connection, actor, right);
    if (!problem.isEmpty()) {
        throw Exception(problem);
    }
}

} // namespace quorvan
