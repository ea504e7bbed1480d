#pragma once

#include "DateTime.h"
#include "EngineDialect.h"

#include <QString>
#include <QStringList>

namespace SQLite {
class Database;
class Exception;
} // namespace SQLite

namespace quorvan {

// Everything the facade does that only SQLite does this way. A database server behind the same
// facade brings its own counterpart; nothing outside this class and the connection may assume
// these texts.
class TSQLiteDialect : public TEngineDialect {
public:
    bool IsServer() const override { return false; }
    static const TSQLiteDialect &Instance();

    // Another workstation's writer makes us wait this long rather than fail at once.
    static constexpr int BusyTimeoutMs = 10000;
    // The start-up's first look into a file waits only this long: a file another workstation is
    // writing is then reported as busy at once instead of after a silent wait.
    static constexpr int FirstLookBusyTimeoutMs = 500;

    static const char *BeginTransaction() { return "begin immediate transaction"; }
    static const char *CommitTransaction() { return "commit transaction"; }
    static const char *RollbackTransaction() { return "rollback transaction"; }
    // The key the last insert on this connection produced, in column Idn.
    static QString LastInsertIdSQL() { return QStringLiteral("SELECT Last_Insert_Rowid() AS Idn"); }
    // Dates are stored as 23-character texts that sort as they compare.
    static QString DateText(bool dateOnly, TDateTime date);

    // Every opened file: delay indexing walks a large index, a roomier page cache keeps it in memory.
    // "ORDER BY Surname COLLATE RUSSIAN" sorts names as a Russian reader does; the server's
    // dialect gives the same order with its own collation.
    static void RegisterCollations(SQLite::Database &db);
    static void TuneConnection(SQLite::Database &db);
    // A new file filled by one writer that nobody else uses yet: durability per statement buys
    // nothing there, and a large cache keeps the indexes in memory while they grow.
    static void TuneBulkLoad(SQLite::Database &db);
    // After a bulk load: the planner's statistics, so the first queries pick the right indexes.
    static void RefreshStatistics(SQLite::Database &db);
    // What the engine's own consistency check finds wrong with the file; empty when it is sound.
    static QStringList IntegrityProblems(SQLite::Database &db);
    // The same by the engine's quick check: page structure only, indexes not compared with tables.
    static QStringList QuickCheckProblems(SQLite::Database &db);
    // Writes a whole, consistent copy of the open file into a new file: the copy is read in one
    // read transaction, so another workstation's writes land either wholly in it or not at all.
    // The target path is bound, never spliced into the statement.
    static void WriteConsistentCopy(SQLite::Database &db, const QString &targetFile);

    // The engine's failure in the user's words: what happened and what to do, with the engine's
    // own text after it as the detail. Busy and locked files raise EDatabaseBusy, the rest
    // EDatabaseError. A non-empty context (which file, which step) leads the message.
    [[noreturn]] static void Raise(const SQLite::Exception &e, const QString &context = QString());
    static QString DescribeError(int errorCode, const QString &engineText);
    static bool IsBusy(int errorCode);
};

} // namespace quorvan
