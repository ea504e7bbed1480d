#include "Connection.h"

#include "RegularFile.h"
#include "SQLiteDialect.h"
#include "StorageErrors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <QFile>

namespace quorvan {

TSQLiteConnection::TSQLiteConnection() : m_busyTimeoutMs(TSQLiteDialect::BusyTimeoutMs) {}
TSQLiteConnection::~TSQLiteConnection()
{
    Close();
}

void TSQLiteConnection::Open(const QString &fileName)
{
    Close();
    const QString notRegular = NotRegularFileProblem(fileName);
    if (!notRegular.isEmpty()) {
        throw EDatabaseError(notRegular);
    }
    try {
        m_db = std::make_unique<SQLite::Database>(fileName.toUtf8().toStdString(), SQLite::OPEN_READWRITE,
                                                  m_busyTimeoutMs);
    } catch (const SQLite::Exception &e) {
        TSQLiteDialect::Raise(e, QStringLiteral("Не удалось открыть базу данных \"%1\".").arg(fileName));
    }
    m_fileName = fileName;
    m_tuned = false;
    tuneIfNotYet();
}

void TSQLiteConnection::tuneIfNotYet()
{
    if (m_tuned || !m_db) {
        return;
    }
    // Tuning reads the schema, so it needs the file. While another workstation writes it, waiting
    // here would keep the start silent; the next statement tries again instead.
    m_db->setBusyTimeout(0);
    try {
        TSQLiteDialect::TuneConnection(*m_db);
        m_tuned = true;
    } catch (const SQLite::Exception &e) {
        // Not a database after all: the version check reports it.
        m_tuned = !TSQLiteDialect::IsBusy(e.getExtendedErrorCode());
    }
    m_db->setBusyTimeout(m_busyTimeoutMs);
}

void TSQLiteConnection::Close()
{
    // Statements first: a file is closed only when none of its statements is left.
    m_statements.clear();
    m_db.reset();
    ++m_generation;
    m_fileName.clear();
    m_depth = 0;
}

SQLite::Database &TSQLiteConnection::db()
{
    if (!m_db) {
        throw EDatabaseError(QStringLiteral("База данных не подключена."));
    }
    return *m_db;
}

void TSQLiteConnection::Exec(const char *sql)
{
    try {
        db().exec(sql);
    } catch (const SQLite::Exception &e) {
        TSQLiteDialect::Raise(e);
    }
}

void TSQLiteConnection::SetBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs = milliseconds;
    if (m_db) {
        m_db->setBusyTimeout(milliseconds);
    }
}

TBusyTimeoutScope::TBusyTimeoutScope(TSQLiteConnection &connection, int milliseconds)
    : m_connection(connection), m_saved(connection.BusyTimeout())
{
    m_connection.SetBusyTimeout(milliseconds);
}

TBusyTimeoutScope::~TBusyTimeoutScope()
{
    try {
        m_connection.SetBusyTimeout(m_saved);
    } catch (...) {
        // The engine does not refuse a timeout; a destructor must not throw either way.
    }
}

qint64 TSQLiteConnection::LastInsertRowId()
{
    return db().getLastInsertRowid();
}

std::unique_ptr<SQLite::Statement> TSQLiteConnection::TakeStatement(const std::string &sql)
{
    SQLite::Database &database = db();
    tuneIfNotYet();
    const auto found = m_statements.find(sql);
    if (found != m_statements.end() && found->second) {
        return std::move(found->second);
    }
    return std::make_unique<SQLite::Statement>(database, sql);
}

void TSQLiteConnection::GiveBackStatement(const std::string &sql, std::unique_ptr<SQLite::Statement> statement,
                                          int fileGeneration)
{
    if (!statement || !m_db || fileGeneration != m_generation) {
        return;
    }
    try {
        statement->reset();
        statement->clearBindings();
    } catch (const SQLite::Exception &) {
        // The last step failed; the statement is dropped rather than kept in doubt.
        return;
    }
    auto &slot = m_statements[sql];
    if (!slot) {
        slot = std::move(statement);
    }
}

TTransaction::TTransaction(TSQLiteConnection &connection) : m_connection(connection)
{
    if (m_connection.m_depth == 0) {
        m_connection.Exec(TSQLiteDialect::BeginTransaction());
        m_owner = true;
    }
    ++m_connection.m_depth;
}

TTransaction::~TTransaction()
{
    --m_connection.m_depth;
    if (m_owner && !m_done && m_connection.IsOpen()) {
        try {
            m_connection.db().exec(TSQLiteDialect::RollbackTransaction());
        } catch (...) {
            // The engine already rolled back (for example after a full disk); nothing is left open.
        }
    }
}

void TTransaction::commit()
{
    if (m_owner && !m_done) {
        m_connection.Exec(TSQLiteDialect::CommitTransaction());
    }
    m_done = true;
}

} // namespace quorvan
