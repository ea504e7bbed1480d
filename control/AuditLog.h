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
    // An edit given by the whole descriptions before and after it: its changed lines, and nothing
    // when the two are the same (saving what was there already is no change).
    void RecordChange(const QString &operation, const QString &object, const QString &key, int debtorId,
                      const QString &before, const QString &after);

    // The workstation's name as entries carry it.
    static QString Workstation();

private:
    TConnection &m_connection;
    TActor m_actor;
};

} // namespace quorvan
