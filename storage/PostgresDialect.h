#pragma once

#include "DateTime.h"
#include "EngineDialect.h"
#include "FieldValue.h"

#include <QString>
#include <string>
#include <vector>

namespace quorvan {

struct TPgFailure;

// A statement of ours as the server takes it: ":Name" parameters become "$n" (one number per
// name), and an insert into a table with a key hands the new key back itself.
struct TPgStatementText {
    std::string Text;
    std::vector<std::string> ParamNames; // the name of $1, $2, …
    bool ReturnsKey = false;
};

// Everything the facade does that only the database server does this way; the counterpart of
// the file's dialect. The statement files keep their texts: what differs is translated here.
class TPostgresDialect : public TEngineDialect {
public:
    // Lock and statement waits end like the file's busy timeout.
    static constexpr int LockTimeoutMs = 10000;
    static constexpr int StatementTimeoutMs = 10000;
    // Oldest server with everything the schema uses (anycompatible functions).
    static constexpr int MinServerVersion = 130000;
    // The revision of the server schema; stored beside the version row, which stays as the file's.
    static constexpr int SchemaRevision = 3;
    // A deadlock or a serialization failure runs the whole operation again, this many times.
    static constexpr int Retries = 3;

    bool IsServer() const override { return true; }

    // Every session speaks the file's code page and waits as long as the file would.
    static const char *SessionSetup();
    static const char *BeginTransaction() { return "BEGIN"; }
    static const char *CommitTransaction() { return "COMMIT"; }
    static const char *RollbackTransaction() { return "ROLLBACK"; }
    // Writers share one advisory lock, delay indexing takes it alone: a re-plan and an indexing
    // run touch the same credits in opposite orders and would otherwise deadlock.
    static const char *SharedWriteLock() { return "SELECT pg_advisory_xact_lock_shared(7301)"; }
    static const char *ExclusiveWriteLock() { return "SELECT pg_advisory_xact_lock(7301)"; }
    // Indexing a large office may take longer than an ordinary statement may.
    static const char *NoStatementTimeout() { return "SET LOCAL statement_timeout = 0"; }
    static const char *ServerToday() { return "SELECT CAST(localtimestamp AS timestamp(3)) AS Now"; }

    static TPgStatementText Translate(const std::string &sql);
    // The key column of a table the program inserts into; nullptr for tables without one.
    static const char *KeyColumn(const std::string &table);
    // The server folds unquoted names to lower case; the statement's (or the schema's) own
    // spelling comes back, so settings kept by column name survive.
    static QString RestoreName(const std::string &folded, const std::string &statement);
    static FieldKind KindOfType(unsigned typeCode);
    // "2009-03-10 09:00:00", "2009-03-10 09:00:00.5": read by parts, not by position.
    static TDateTime ReadDateTime(const char *text);
    static TFieldValue ReadValue(FieldKind kind, unsigned typeCode, const char *text, int length);

    // The server's failure in the user's words; deadlocks and serialization failures raise
    // EDatabaseRetry, lock and statement timeouts EDatabaseBusy, the rest EDatabaseError.
    [[noreturn]] static void Raise(const TPgFailure &failure, const QString &context = QString());
    static QString DescribeError(const std::string &sqlState, const QString &serverText);
    // Why a session could not be made: unreachable, refused, wrong password, no such database.
    static QString DescribeConnectFailure(const QString &libpqText, const QString &target);
    static QString OldServerMessage(int serverVersion);
    static bool IsPasswordRefusal(const QString &libpqText);
    // "Remember the password" without a key store: a line in libpq's own password file (~/.pgpass
    // or PGPASSFILE, readable by its owner only), never in the program's settings.
    static void RememberPassword(const QString &target, const QString &password);

    // The script that makes an empty server database of the current version.
    static const char *SchemaScript();
    static const TPostgresDialect &Instance();
};

} // namespace quorvan
