#pragma once

#include "DateTime.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvan {

class TConnection;

// One entry of the operations journal: who changed what, from where and when, with the object as
// text before and after the change.
struct TAuditEntry {
    qint64 ID = -1;
    TDateTime Moment = 0;
    QString Login; // empty while the database has no users
    QString UserName;
    QString Workstation;
    QString Operation;
    QString Object;
    QString ObjectKey;
    int DebtorID = -1; // the borrower the change concerns, −1 for none
    QString Before;
    QString After;
    QString Hash; // of the previous entry's hash and this entry's canonical text
};

struct TAuditFilter {
    TDateTime From = 0; // inclusive, 0: from the beginning
    TDateTime To = 0;   // exclusive, 0: to the end
    QString Login;      // empty: every user
    QString Operation;  // empty: every operation
    int DebtorID = -1;  // −1: every borrower
};

// The operations journal: entries are only ever added, each in the transaction of the change it
// records, and each carries a hash over the one before it, so an entry removed or altered behind
// the program's back breaks the chain where it was. On the file triggers refuse to alter or
// remove entries; on the server the database role of the workstations lacks the rights to.
class TAuditStore {
public:
    explicit TAuditStore(TConnection &connection) : m_connection(connection) {}

    // Whether the table exists: a file opened for reading only may be of a build before it.
    bool Present();
    // Adds the entry inside the caller's transaction; sets its ID and hash.
    void Append(TAuditEntry *entry);
    QList<TAuditEntry> Select(const TAuditFilter &filter);
    // The operations and logins the journal holds, for the window's filters.
    QStringList Operations();
    // The borrower a credit belongs to (−1 for none), for the entries about the credit.
    int DebtorOfCredit(int creditId);
    // What is wrong with the chain, in Russian, naming the entries; empty when it is whole.
    QStringList VerifyChain();

    // The hash an entry carries after the one whose hash is previousHash.
    static QString ChainHash(const QString &previousHash, const TAuditEntry &entry);

private:
    TConnection &m_connection;
};

} // namespace quorvan
