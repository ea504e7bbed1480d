#pragma once

#include "Backup.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quorvan {

class TConnection;

// Copies of the open database file in the "Backups" folder beside it, apart from any window: the
// daily copy, a copy on request, and putting a copy back. A server's database is copied by the
// server's own tools.
class TBackupService {
public:
    TBackupService(TConnection &connection, int keep) : m_connection(connection), m_keep(keep) {}

    // The open database's file; throws when there is none or it is a server.
    QString BackedUpFile() const;
    // The daily copy when one is due, with old copies pruned. Never stops work: the reason a copy
    // was not made comes back as one line (empty when made or not due).
    QString MakeDailyBackupIfDue(const QDateTime &now);
    // A copy now, old copies pruned; the copy's path.
    QString MakeBackup();
    QList<TBackupInfo> ListBackups() const;
    // Puts the chosen copy in place of the file; the connection must be closed meanwhile. The
    // state it replaced is kept as a copy too, whose path comes back.
    static QString Restore(const QString &chosen, const QString &file);

private:
    TConnection &m_connection;
    int m_keep;
};

} // namespace quorvan
