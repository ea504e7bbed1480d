/*
 * Creates new databases, choosing by the connection text between a SQLite file and a PostgreSQL
 * database. On a server the work has two stages: a bare database is made or an empty one accepted,
 * then the schema script runs on a fresh connection. The flag that says whether this run made the
 * database travels from the first stage to the second, because it decides whether a failure may
 * drop it. Engine errors leave here reworded by the dialect classes.
 */
#include "SchemaScript.h"

#include "ConnectionTarget.h"
#include "PgClient.h"
#include "PostgresDialect.h"
#include "SQLiteDialect.h"
#include "SchemaResources.h"
#include "StorageErrors.h"

#include <QFile>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <string>

namespace quorvan {

namespace {

// A failed connect becomes an EDatabaseError here, so the EPgFailure handlers of the callers see
// failed statements alone. A server that is too old is refused before any statement reaches it.
TPgConnection connectTo(const QString &target)
{
    TPgConnection server;
    try {
        server.Open(target.trimmed().toStdString());
    } catch (const EPgFailure &e) {
        throw EDatabaseError(
            TPostgresDialect::DescribeConnectFailure(QString::fromUtf8(e.failure().Message.c_str()), target));
    }
    if (server.ServerVersion() < TPostgresDialect::MinServerVersion) {
        throw EDatabaseError(TPostgresDialect::OldServerMessage(server.ServerVersion()));
    }
    return server;
}

} // namespace

// A server database with the file's code page and order, without tables; false when an
// administrator had made it beforehand (it must then be empty and in WIN1251).
bool CreateBareServerDatabase(const QString &target)
{
    const QString name = TConnectionTarget::Parse(target).DatabaseName();
    const QString shown = TConnectionTarget::Parse(target).Text();
    if (name.isEmpty()) {
        throw Exception(QStringLiteral("В строке подключения \"%1\" не указано имя базы данных.").arg(shown));
    }
    const QString context = QStringLiteral("Не удалось создать базу данных \"%1\".").arg(shown);
    bool made = false;
    {
        // The target may not exist yet, so the question goes to the server's postgres database.
        // CREATE DATABASE can't run inside a transaction block, which is why none is opened.
        TPgConnection maintenance =
            connectTo(TConnectionTarget::Parse(target).WithDatabase(QStringLiteral("postgres")).Text());
        try {
            const TPgResult found = maintenance.Exec(
                "SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = $1", {name.toStdString()});
            if (found.Rows() == 0) {
                // An identifier can't be a bound parameter, so the name is quoted into the text.
                // PostgreSQL allows an encoding or locale that differs from the template's only
                // with template0.
                maintenance.Exec("CREATE DATABASE " + maintenance.QuoteIdentifier(name.toStdString())
                                 + " ENCODING 'WIN1251' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0");
                made = true;
            } else if (std::string(found.Text(0, 0)) != "WIN1251") {
                throw Exception(
                    QStringLiteral("База данных \"%1\" на сервере уже есть, но в кодировке %2; нужна WIN1251. "
                                   "Выберите другое имя.")
                        .arg(name, QString::fromLatin1(found.Text(0, 0))));
            }
        } catch (const EPgFailure &e) {
            TPostgresDialect::Raise(e.failure(), context);
        }
    }
    // A database that was there already must hold no tables in any schema but the two system ones.
    // One just made needs no such look.
    if (!made) {
        TPgConnection server = connectTo(target);
        try {
            const TPgResult tables = server.Exec(
                "SELECT count(*) FROM pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema')");
            if (std::string(tables.Text(0, 0)) != "0") {
                throw Exception(
                    QStringLiteral("База данных \"%1\" на сервере уже существует и не пуста. Выберите другое "
                                   "имя.")
                        .arg(name));
            }
        } catch (const EPgFailure &e) {
            TPostgresDialect::Raise(e.failure(), context);
        }
    }
    return made;
}

void DropServerDatabase(const QString &target)
{
    // PostgreSQL won't drop the database a session is connected to, hence the connection to
    // another one.
    TPgConnection maintenance =
        connectTo(TConnectionTarget::Parse(target).WithDatabase(QStringLiteral("postgres")).Text());
    try {
        maintenance.Exec("DROP DATABASE IF EXISTS "
                         + maintenance.QuoteIdentifier(TConnectionTarget::Parse(target).DatabaseName().toStdString()));
    } catch (const EPgFailure &e) {
        TPostgresDialect::Raise(e.failure());
    }
}

namespace {

// A server database: made bare (or taken when an administrator made it empty beforehand), then
// given the schema in one transaction.
void createServerDatabase(const QString &target)
{
    const QString context =
        QStringLiteral("Не удалось создать базу данных \"%1\".").arg(TConnectionTarget::Parse(target).Text());
    const bool made = CreateBareServerDatabase(target);
    try {
        TPgConnection server = connectTo(target);
        server.Exec(TPostgresDialect::SessionSetup());
        // Comes after the session setup, so it holds whatever timeout that sets.
        server.Exec("SET statement_timeout TO 0");
        // One transaction for the whole script: a failure halfway leaves no tables, which matters
        // most for a database that was there before and is not dropped.
        server.Exec("BEGIN");
        server.Exec(ServerSchemaScript());
        server.Exec("COMMIT");
    } catch (...) {
        // Drops what this run created, never an administrator's database. The connection from the
        // try block is already destroyed here; a session still open on the database would make the
        // drop fail.
        if (made) {
            try {
                DropServerDatabase(target);
            } catch (...) {
                // The first failure is the one to tell.
            }
        }
        // Throws the first failure again to sort it by type: an EPgFailure gets the context text,
        // while others, such as the EDatabaseError from connectTo, pass on unchanged.
        try {
            throw;
        } catch (const EPgFailure &e) {
            TPostgresDialect::Raise(e.failure(), context);
        }
    }
}

} // namespace

void CreateEmptyDatabase(const QString &fileName)
{
    if (TConnectionTarget::Parse(fileName).IsServer()) {
        createServerDatabase(fileName);
        return;
    }
    // This check also makes the removal below right: a file deleted after a failure is one that
    // was not there before.
    if (QFileInfo::exists(fileName)) {
        throw Exception(QStringLiteral("Файл \"%1\" уже существует. Выберите другое имя.").arg(fileName));
    }
    try {
        // SQLite takes names as UTF-8 on every system; the local 8-bit form fails on a Cyrillic folder on Windows.
        SQLite::Database db(fileName.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("begin immediate transaction");
        db.exec(SchemaScript());
        db.exec("commit transaction");
    } catch (const SQLite::Exception &e) {
        // The database object went out of scope with the try block, so the file is closed by now;
        // Windows would not delete an open one.
        QFile::remove(fileName);
        TSQLiteDialect::Raise(e, QStringLiteral("Не удалось создать базу данных \"%1\".").arg(fileName));
    }
}

} // namespace quorvan
