#include "AuditLog.h"

#include "Connection.h"

#include <QSysInfo>

namespace quorvan {

namespace {

QString date(TDateTime value)
{
    return value == 0 ? QString() : DateTimeToDate(value).toString(QStringLiteral("dd.MM.yyyy"));
}

QString moment(TDateTime value)
{
    return DateTimeToQDateTime(value).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString lines(const QList<QPair<const char *, QString>> &fields)
{
    QStringList out;
    for (const auto &field : fields) {
        out << QString::fromUtf8(field.first) + QStringLiteral(": ") + field.second;
    }
    return out.join(u'\n');
}

} // namespace

QString DescribeDebtor(const TDebtor &debtor)
{
    return lines({{"Фамилия", debtor.Surname},
                  {"Имя", debtor.Name},
                  {"Отчество", debtor.PatronymicName},
                  {"Дата рождения", date(debtor.BirthDate)},
                  {"ИНН", debtor.INN},
                  {"Паспорт", debtor.PassportSeries + u' ' + debtor.PassportNumber},
                  {"Кем и когда выдан", debtor.PassportInfo},
                  {"Телефон", debtor.Telephone},
                  {"Индекс", debtor.PostCode},
                  {"Область", debtor.Region},
                  {"Район", debtor.District},
                  {"Город", debtor.City},
                  {"Улица", debtor.Street},
                  {"Дом", debtor.Building},
                  {"Квартира", debtor.Flat}});
}

QString DescribeCredit(const TCredit &credit)
{
    return lines({{"Договор", credit.ContractNumber},
                  {"Дата договора", date(credit.ContractDate)},
                  {"Сумма", credit.CreditSize.toStoredText()},
                  {"Срок, мес.", QString::number(credit.CreditPeriod)},
                  {"Ставка, %", QString::number(credit.YearPercent)},
                  {"День платежа", QString::number(credit.PaymentDay)},
                  {"Всего к выплате", credit.FullMustBePaymentSum.toStoredText()},
                  {"Выплачено", credit.PaymentsSum.toStoredText()}});
}

QString DescribePayment(const TPaymentHistoryItem &payment)
{
    return lines({{"Время", moment(payment.PaymentDate)},
                  {"По графику", payment.PaymentSum.toStoredText()},
                  {"Сверх графика", payment.AheadSum.toStoredText()},
                  {"Пени", payment.PenaltySum.toStoredText()}});
}

QString DescribeCompany(const TCompany &company)
{
    return lines({{"Организация", company.CompanyName}, {"Руководитель", company.BossName}});
}

QString DescribeUser(const TUserRecord &user)
{
    return lines({{"Имя для входа", user.Login},
                  {"Полное имя", user.FullName},
                  {"Роль", RoleCaption(user.Role)},
                  {"Действует", user.Active ? QStringLiteral("да") : QStringLiteral("нет")}});
}

QPair<QString, QString> ChangedLines(const QString &before, const QString &after)
{
    const QStringList b = before.split(u'\n');
    const QStringList a = after.split(u'\n');
    QStringList changedBefore, changedAfter;
    for (int i = 0; i < qMax(b.size(), a.size()); ++i) {
        if (b.value(i) != a.value(i)) {
            if (i < b.size()) {
                changedBefore << b.at(i);
            }
            if (i < a.size()) {
                changedAfter << a.at(i);
            }
        }
    }
    return {changedBefore.join(u'\n'), changedAfter.join(u'\n')};
}

QString TAuditLog::Workstation()
{
    return QSysInfo::machineHostName();
}

void TAuditLog::Record(const QString &operation, const QString &object, const QString &key, int debtorId,
                       const QString &before, const QString &after)
{
    TAuditEntry entry;
    entry.Moment = Clock::Now();
    entry.Login = m_actor.Login;
    entry.UserName = m_actor.FullName;
    entry.Workstation = Workstation();
    entry.Operation = operation;
    entry.Object = object;
    entry.ObjectKey = key;
    entry.DebtorID = debtorId;
    entry.Before = before;
    entry.After = after;
    TAuditStore(m_connection).Append(&entry);
}

} // namespace quorvan
