#pragma once

#include "Access.h"

#include "Backup.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvan {

class TConnection;

// Copies of the open database file in the "Backups" folder beside it, apart from any window: the
// daily copy, a copy on request, and putting a copy back. A server's database is copied by the
// server's own tools.
class TBackupService {
public:
    TBackupService(TConnection &connection, int keep, const TActor &actor = TActor())
        : m_connection(connection), m_keep(keep), m_actor(actor)
    {
    }

    // The open database's file; throws when there is none or it is a server.
    QString BackedUpFile() const;
    // The daily copy when one is due, with old copies pruned. Never stops work: the reason a copy
    // was not made comes back as one line (empty when made or not due).
    QString MakeDailyBackupIfDue(const QDateTime &now);
    // Where the daily copy goes when one is due at now; empty when none is due or the database
    // is on a server or not open.
    QString DailyBackupFolderIfDue(const QDateTime &now) const;
    // A copy of file into folder through a connection of its own (any thread may run it), old
    // copies in that folder pruned to keep; the copy's path.
    static QString MakeCopy(const QString &file, const QString &folder, int keep,
                            const TBackupManager::TCopyProgress &progress = {}, const QDateTime &when = QDateTime());
    // A copy now, in folder when one is given (the copies the program keeps there by hand are
    // not pruned), else in the default folder with old copies pruned; the copy's path.
    QString MakeBackup(const QString &folder = QString(), const TBackupManager::TCopyProgress &progress = {});
    QList<TBackupInfo> ListBackups() const;
    // Puts the chosen copy in place of the file; the connection must be closed meanwhile. The
    // state it replaced is kept as a copy too, whose path comes back.
    static QString Restore(const QString &chosen, const QString &file);
    // Refuses, with the reason, an actor who may not restore this database from a copy.
    void RequireRestore();
    // The journal's entry of a copy made of this database.
    void RecordBackup(const QString &path);
    // The journal's entry of a restored database, written into it once it is open again.
    void RecordRestore(const QString &copy);

private:
    TConnection &m_connection;
    int m_keep;
    TActor m_actor;
};

// One copy at a time made on a thread of its own, so the window stays usable meanwhile; its
// outcome comes back on the thread that started it. Destroyed while copying (the program
// closing), it stops the copy and waits for it: the unfinished copy is removed and the next
// start makes the day's copy again.
class TBackgroundBackup : public QObject {
public:
    struct TOutcome {
        QString Path;    // the copy made
        QString Failure; // one line; empty when made
    };
    using TDone = std::function<void(const TOutcome &)>;

    ~TBackgroundBackup() override;
    // False when a copy is already being made.
    bool Start(const QString &file, const QString &folder, int keep, TDone done);
    bool IsRunning() const { return m_thread.joinable(); }
    // Blocks until the copy is done and hands its outcome over now, not later from the event loop.
    void Wait();
    // The copy stops at its next step; Wait for it.
    void RequestStop() { m_stop = true; }
    // Told the copy's progress on the copying thread.
    std::function<void(qint64 done, qint64 total)> Observer;

private:
    void finish();

    std::thread m_thread;
    int m_run = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    TOutcome m_outcome;
    TDone m_done;
};

} // namespace quorvan
