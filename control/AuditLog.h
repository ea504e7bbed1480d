#pragma once

#include "Access.h"
#include "AuditStore.h"
#include "DomainObjects.h"

#include <QList>
#include <QLocale>
#include <QPair>
#include <QString>

namespace quorvan {

class TConnection;

// The operations the journal records, as it names them (the journal window filters by them).
namespace AuditOp {
inline const QString DebtorAdded = QStringLiteral("Добавление заёмщика");
inline const QString DebtorEdited = QStringLiteral("Изменение заёмщика");
inline const QString DebtorDeleted = QStringLiteral("Удаление заёмщика");
inline const QString CreditAdded = QStringLiteral("Выдача кредита");
inline const QString CreditDeleted = QStringLiteral("Удаление кредита");
inline const QString Respite = QStringLiteral("Отсрочка");
inline const QString PaymentTaken = QStringLiteral("Приём платежа");
inline const QString PaymentReversed = QStringLiteral("Отмена платежа");
inline const QString PenaltyTerms = QStringLiteral("Условия пеней");
inline const QString PenaltySettings = QStringLiteral("Настройки пеней");
inline const QString PenaltyWaived = QStringLiteral("Списание пеней");
inline const QString CompanySaved = QStringLiteral("Реквизиты организации");
inline const QString UserAdded = QStringLiteral("Добавление пользователя");
inline const QString UserEdited = QStringLiteral("Изменение пользователя");
inline const QString UserPassword = QStringLiteral("Смена пароля");
inline const QString BackupMade = QStringLiteral("Резервная копия");
inline const QString CopyRestored = QStringLiteral("Восстановление из копии");
inline const QString Indexing = QStringLiteral("Индексация просрочек");
} // namespace AuditOp

// Objects as the journal keeps them: one "Поле: значение" a line, in the stored forms (amounts
// with a point, dates as dd.MM.yyyy), so the text reads the same on every workstation.
QString DescribeDebtor(const TDebtor &debtor);
QString DescribeCredit(const TCredit &credit);
QString DescribePayment(const TPaymentHistoryItem &payment);
QString DescribeCompany(const TCompany &company);
QString DescribeUser(const TUserRecord &user);
// Of two descriptions, the lines that differ: the "before" and "after" of an edit.
QPair<QString, QString> ChangedLines(const QString &before, const QString &after);
// A journal text as a person reads it: the amounts it keeps in their stored form ("39004.6777")
// in the locale's money form, rounded to kopecks as everywhere else ("39 004,68 ₽").
QString ReadableJournalText(const QString &text, const QLocale &locale = QLocale());

// The journal as a table for Excel (semicolons, quoted cells, UTF-8 with its mark) and as the
// HTML page that prints it, titled with the filter's period.
QByteArray AuditEntriesToCsv(const QList<TAuditEntry> &entries);
QString AuditEntriesToHtml(const QList<TAuditEntry> &entries, const QString &title);

// Writes the acting user's entries into the journal, in the transaction the caller holds open.
class TAuditLog {
public:
    TAuditLog(TConnection &connection, const TActor &actor) : m_connection(connection), m_actor(actor) {}

    void Record(const QString &operation, const QString &object, const QString &key, int debtorId,
                const QString &before, const QString &after);

    // The workstation's name as entries carry it.
    static QString Workstation();

private:
    TConnection &m_connection;
    TActor m_actor;
};

} // namespace quorvan
