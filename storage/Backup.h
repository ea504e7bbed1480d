#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace SQLite {
class Database;
}

namespace quorvan {

// One checked copy of a database file, as the restore window lists it.
struct TBackupInfo {
    QString Path;
    QDateTime Made;
    qint64 Size = 0;
    qint64 Debtors = 0;
    qint64 Credits = 0;
    qint64 Payments = 0;
};

// Copies of a database file live in a "Backups" folder beside it, each named after the file with
// the moment it was made ("office_2009-03-10_09-00-00.qdb"), so the name alone tells their order
// and age. A copy is written under a temporary name, checked, and only then given its real name:
// a copy with the real name is always whole.
class TBackupManager {
public:
    // Copies kept when no setting says otherwise.
    static constexpr int DefaultKeep = 30;

    static QString DefaultFolder(const QString &databaseFile);

    // The journal's last entry when a copy was made, kept in a small file beside the copy: the
    // journal's own table could be cut at its tail and its sequence set back unseen, the copies
    // beside it and the paper in the cash folder cannot.
    struct TJournalAnchor {
        qint64 EntryID = 0;
        QString Hash;
        QString Copy;
    };
    static QString AnchorFileOf(const QString &copy) { return copy + QStringLiteral(".journal"); }
    // The anchor of the newest copy of databaseFile in folder that has one (read from the copy
    // itself when the file beside it is gone); none when no copy holds a journal entry. Only copies
    // made after `madeAfter` (the last restore: the copies before it hold another history).
    static std::optional<TJournalAnchor> NewestJournalAnchor(const QString &folder, const QString &databaseFile,
                                                             const QDateTime &madeAfter = QDateTime());
    // A database on a server is copied and restored by the server's own dump tool; this says how.
    static QString ServerBackupMessage();

    // Writes a consistent copy of the open database into folder (made when missing), checks it
    // and returns its path. The moment in the name comes from the program's clock. A copy that
    // fails its check is deleted and the reason raised in Russian.
    static QString MakeBackup(SQLite::Database &source, const QString &databaseFile, const QString &folder);
    // The same for a file no connection of ours has open.
    static QString MakeBackup(const QString &databaseFile, const QString &folder);

    // Told the pages copied and all the pages as a copy goes; false stops the copy.
    using TCopyProgress = std::function<bool(qint64 done, qint64 total)>;
    // A copy of databaseFile through a connection of its own, safe to run off the window's thread
    // while the program goes on writing: the pages go over in short steps, each holding the file's
    // read lock only briefly, so a clerk saving a payment meanwhile waits at most one step. The
    // copy then gets the engine's quick check (see CopyProblems). Stopped by progress, the
    // unfinished copy is removed and EAbort raised; nothing with the copy's real name is left.
    // `when` names the copy; a copy made off the window's thread gets it from there (the program's
    // clock is the window thread's).
    static QString MakeCopy(const QString &databaseFile, const QString &folder, const TCopyProgress &progress,
                            const QDateTime &when = QDateTime());
    // What is wrong with a copy just written: the engine's quick check (every page of every table
    // and index read and its structure checked) and the version row. The full check, which also
    // compares each index with its table, is left to restoring: pages copied one to one from a
    // sound file cannot disagree with each other unless the source already did, and a short or
    // damaged write, the copy's own risk, shows in the quick check at a tenth of the cost.
    static QStringList CopyProblems(const QString &backupFile);

    // What is wrong with a copy: the engine's integrity check and the version row. Empty: sound.
    static QStringList BackupProblems(const QString &backupFile);

    // The copies of databaseFile in folder, newest first, with their counts. Files that cannot be
    // read as a database of ours are left out: they are never offered for restore.
    static QList<TBackupInfo> ListBackups(const QString &folder, const QString &databaseFile);
    // The moment of the newest copy, from its name.
    static std::optional<QDateTime> LastBackupTime(const QString &folder, const QString &databaseFile);
    // Whether the daily copy is due at now: none made yet, or the newest is 24 hours old.
    static bool IsDailyBackupDue(const QString &folder, const QString &databaseFile, const QDateTime &now);
    // Removes the oldest copies beyond keep; returns how many went.
    static int PruneBackups(const QString &folder, const QString &databaseFile, int keep);

    // Replaces target by the checked backup: first a copy of target goes into its backup folder
    // (its path is returned), then the backup is written beside target, checked there and renamed
    // over it. Any failure leaves target as it was and raises the reason in Russian. No
    // connection may hold target open meanwhile.
    static QString RestoreBackup(const QString &backupFile, const QString &targetFile);
};

} // namespace quorvan
