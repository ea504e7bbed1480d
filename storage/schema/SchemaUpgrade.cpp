/*
 * Builds the schema of new databases and upgrades existing ones from the same list of steps.
 * BringSchemaUpToDate reads the recorded step, takes the exclusive lock, reads it again, then runs
 * the later steps and writes the new record in one transaction. The two target classes let the
 * same step loop work on a file and on a server. A recorded step of 0 means there is no record:
 * the base tables are first brought in line by the older migration code, and steps may then be
 * mended or skipped.
 */
#include "SchemaUpgrade.h"

#include "Connection.h"
#include "DBVersion.h"
#include "PgClient.h"
#include "PostgresDialect.h"
#include "SQLiteDialect.h"
#include "SchemaMigration.h"
#include "SchemaSteps.h"
#include "SchemaTarget.h"
#include "StorageErrors.h"

#include <QString>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace quorvan {

namespace {

// The schema's own record of its last step; it is no table of the office's and is not copied.
const char *const recordTable = "SchemaState";

// Deleting before inserting leaves exactly one row, whatever the table held. With step 5 and no
// table yet, the script creates the table, clears it and inserts 5.
std::string recordScript(int step, bool tableExists)
{
    std::string sql;
    if (!tableExists) {
        sql = "CREATE TABLE SchemaState (LastStep integer NOT NULL);\n";
    }
    return sql + "DELETE FROM SchemaState;\nINSERT INTO SchemaState (LastStep) VALUES (" + std::to_string(step)
           + ");\n";
}

// The script ends by recording the latest step, so a database just made counts as current when
// opened and no step runs on it twice.
std::string newSchema(bool server)
{
    std::string script;
    for (const TSchemaStep &step : SchemaSteps()) {
        script += server ? step.Server : step.File;
        script += "\n";
    }
    return script + recordScript(LatestSchemaStep(), false);
}

class TFileTarget : public TSchemaTarget {
public:
    explicit TFileTarget(SQLite::Database &db) : m_db(db) {}
    bool IsServer() const override { return false; }
    void Exec(const char *sql) override { m_db.exec(sql); }
    bool HasTable(const char *table) override { return m_db.tableExists(table); }
    bool HasColumn(const char *table, const char *column) override
    {
        // The comparison is case-sensitive, so a step must spell the column as the table declares
        // it.
        SQLite::Statement q(m_db, "SELECT count(*) FROM pragma_table_info(?) WHERE name = ?");
        q.bind(1, table);
        q.bind(2, column);
        return q.executeStep() && q.getColumn(0).getInt() == 1;
    }

private:
    SQLite::Database &m_db;
};

// Looks in the current schema alone, so a table of the same name elsewhere on the server doesn't
// count. Names are lowered because PostgreSQL folds unquoted identifiers to lower case.
class TServerTarget : public TSchemaTarget {
public:
    explicit TServerTarget(TPgConnection &server) : m_server(server) {}
    bool IsServer() const override { return true; }
    void Exec(const char *sql) override { m_server.Exec(sql); }
    bool HasTable(const char *table) override
    {
        return count("SELECT count(*) FROM information_schema.tables WHERE table_schema = current_schema() AND "
                     "table_name = lower($1)",
                     {table})
               == 1;
    }
    bool HasColumn(const char *table, const char *column) override
    {
        return count("SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() AND "
                     "table_name = lower($1) AND column_name = lower($2)",
                     {table, column})
               == 1;
    }

private:
    int count(const char *sql, const std::vector<std::optional<std::string>> &values)
    {
        const TPgResult result = m_server.Exec(sql, values);
        return result.Rows() > 0 ? std::atoi(result.Text(0, 0)) : 0;
    }
    TPgConnection &m_server;
};

// The table is asked for before it is read: selecting from a missing one is an error, and on
// PostgreSQL that would also spoil the open transaction.
int recordedStep(TSchemaTarget &target, const std::function<int()> &read)
{
    return target.HasTable(recordTable) ? read() : 0;
}

// Every step after `from`; a database without a record (from 0) had its base tables brought in
// line by the caller and asks each step whether it is needed.
void runSteps(TSchemaTarget &target, int from)
{
    const bool beforeRecord = from == 0;
    for (const TSchemaStep &step : SchemaSteps()) {
        // Step 1 is the base tables, which are in place by now, so it never runs here. With a
        // latest step of 4, from = 0 runs 2, 3 and 4 and from = 2 runs 3 and 4.
        if (step.Number <= std::max(from, 1)) {
            continue;
        }
        // Mending comes before the question, so NeededBeforeRecord sees the mended shape; a step
        // may be mended and then skipped.
        if (beforeRecord && step.MendBeforeRecord) {
            step.MendBeforeRecord(target);
        }
        if (beforeRecord && step.NeededBeforeRecord && !step.NeededBeforeRecord(target)) {
            continue;
        }
        const char *sql = target.IsServer() ? step.Server : step.File;
        // A step without a script for this engine is passed over but still counts as done in the
        // record below.
        if (sql && *sql) {
            target.Exec(sql);
        }
    }
    // A nonzero from proves the record table exists. From 0 can also mean a table without rows, so
    // it is looked for again, or CREATE TABLE would fail.
    target.Exec(recordScript(LatestSchemaStep(), !beforeRecord || target.HasTable(recordTable)).c_str());
}

// The office's own tables: a database without them is another program's, and is left as it is.
bool ofOurs(TSchemaTarget &target)
{
    for (const char *table : {"TarnwickVersion", "Debtors", "Credits", "PaymentSchedule", "PaymentHistory"}) {
        if (!target.HasTable(table)) {
            return false;
        }
    }
    return true;
}

void upgradeFile(TConnection &connection, int from)
{
    SQLite::Database &db = connection.db();
    TFileTarget target(db);
    if (from == 0) {
        // The office's own tables as the base script has them; a file that kept no list of changed
        // credits gets the mark for one full run of delay indexing.
        if (AddMissingSchemaObjects(db).contains(QStringLiteral("DelayRecheck"))) {
            db.exec("INSERT INTO DelayRecheck (CreditID) VALUES (0)");
        }
    }
    runSteps(target, from);
}

void upgradeServer(TConnection &connection, int from)
{
    TPgConnection &server = connection.server();
    TServerTarget target(server);
    if (from == 0) {
        // Must come before the steps, which build on the base tables. It throws when the server
        // database carries no usable revision, and then no step runs.
        UpgradeServerSchema(connection);
    }
    runSteps(target, from);
}

bool isOurs(TConnection &connection)
{
    if (connection.IsServer()) {
        TServerTarget target(connection.server());
        return ofOurs(target);
    }
    TFileTarget target(connection.db());
    return ofOurs(target);
}

int readRecord(TConnection &connection)
{
    if (connection.IsServer()) {
        TPgConnection &server = connection.server();
        TServerTarget target(server);
        return recordedStep(target, [&server] {
            const TPgResult result = server.Exec("SELECT max(LastStep) FROM SchemaState");
            // max() over an empty table still returns one row, holding NULL; that reads as 0, the
            // same as no record. SQLite's getInt gives 0 for NULL by itself.
            return result.Rows() > 0 && !result.IsNull(0, 0) ? std::atoi(result.Text(0, 0)) : 0;
        });
    }
    SQLite::Database &db = connection.db();
    TFileTarget target(db);
    return recordedStep(target, [&db] {
        SQLite::Statement q(db, "SELECT max(LastStep) FROM SchemaState");
        return q.executeStep() ? q.getColumn(0).getInt() : 0;
    });
}

} // namespace

// The text is built once and kept, so pointers taken from it with c_str() stay valid.
const std::string &NewFileSchema()
{
    static const std::string script = newSchema(false);
    return script;
}

const std::string &NewServerSchema()
{
    static const std::string script = newSchema(true);
    return script;
}

QString LaterSchemaMessage(int found)
{
    // QString::arg fills both places of %1 at once, so three arguments serve four places. A found
    // step of 7 against a latest of 5 shows versions ending in .7 and .5.
    return QStringLiteral("База данных обновлена более поздней сборкой программы: в ней схема версии %1.%2, эта "
                          "сборка знает схему до версии %1.%3. Откройте её программой той сборки или новее.")
        .arg(VersionText(RequiredDBVersion()))
        .arg(found)
        .arg(LatestSchemaStep());
}

// Both handlers rely on Raise to throw, as nothing is returned after them.
int RecordedSchemaStep(TConnection &connection)
{
    try {
        return readRecord(connection);
    } catch (const SQLite::Exception &e) {
        TSQLiteDialect::Raise(e);
    } catch (const EPgFailure &e) {
        TPostgresDialect::Raise(e.failure());
    }
}

void BringSchemaUpToDate(TConnection &connection)
{
    const int found = RecordedSchemaStep(connection);
    if (found > LatestSchemaStep()) {
        throw EDatabaseError(LaterSchemaMessage(found));
    }
    // A read-only connection is let through with an older schema, but a newer one has already been
    // refused above.
    if (found == LatestSchemaStep() || connection.IsReadOnly()) {
        return;
    }
    const QString context = QStringLiteral("Не удалось обновить схему базы данных.");
    try {
        // The steps and their record are committed together, so a database can't claim a step
        // whose changes are absent.
        TTransaction transaction(connection, TWriteLock::Exclusive);
        // Another workstation may have done it while this one waited for the lock.
        const int now = readRecord(connection);
        // The first reading was made without the lock, so both checks are repeated on the value
        // read under it. If another workstation has finished the same upgrade, now equals the
        // latest step and nothing runs.
        if (now > LatestSchemaStep()) {
            throw EDatabaseError(LaterSchemaMessage(now));
        }
        // Another program's database is left before anything is written, so going without a commit
        // loses nothing.
        if (now == 0 && !isOurs(connection)) {
            return;
        }
        if (now < LatestSchemaStep()) {
            if (connection.IsServer()) {
                // Set before the upgrade, since a step may take long on a large database.
                connection.Exec(TPostgresDialect::NoStatementTimeout());
                upgradeServer(connection, now);
            } else {
                upgradeFile(connection, now);
            }
        }
        transaction.commit();
    } catch (const SQLite::Exception &e) {
        TSQLiteDialect::Raise(e, context);
    } catch (const EPgFailure &e) {
        TPostgresDialect::Raise(e.failure(), context);
    }
}

} // namespace quorvan
