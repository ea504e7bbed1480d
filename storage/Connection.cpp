#include "Connection.h"

#include "StorageErrors.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <QFile>

namespace quorvan {

TSQLiteConnection::TSQLiteConnection() = default;
TSQLiteConnection::~TSQLiteConnection() = default;

void TSQLiteConnection::Open(const QString &fileName)
{
    Close();
    try {
        m_db = std::make_unique<SQLite::Database>(fileName.toUtf8().toStdString(), SQLite::OPEN_READWRITE,
                                                  BusyTimeoutMs);
    } catch (const SQLite::Exception &e) {
        throw EDatabaseError(QStringLiteral("Не удалось открыть базу данных \"%1\": %2")
                                 .arg(fileName, QString::fromUtf8(e.what())));
    }
    m_fileName = fileName;
    try {
        // Delay indexing walks a large index; a roomier page cache keeps it in memory.
        m_db->exec("PRAGMA cache_size = -65536");
    } catch (const SQLite::Exception &) {
        // Not a database after all: the version check reports it.
    }
}

void TSQLiteConnection::Close()
{
    m_db.reset();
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
        throw EDatabaseError(QString::fromUtf8(e.what()));
    }
}

qint64 TSQLiteConnection::LastInsertRowId()
{
    return db().getLastInsertRowid();
}

TTransaction::TTransaction(TSQLiteConnection &connection) : m_connection(connection)
{
    if (m_connection.m_depth == 0) {
        m_connection.Exec("begin immediate transaction");
        m_owner = true;
    }
    ++m_connection.m_depth;
}

TTransaction::~TTransaction()
{
    --m_connection.m_depth;
    if (m_owner && !m_done && m_connection.IsOpen()) {
        try {
            m_connection.db().exec("rollback transaction");
        } catch (...) {
            // The engine already rolled back (for example after a full disk); nothing is left open.
        }
    }
}

void TTransaction::commit()
{
    if (m_owner && !m_done) {
        m_connection.Exec("commit transaction");
    }
    m_done = true;
}

} // namespace quorvan
