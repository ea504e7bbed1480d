#pragma once

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>

namespace SQLite {
class Database;
class Statement;
}

namespace quorvan {

// The one connection of the facade. It has no file until Open; switching databases closes the
// old file first. Another workstation's writer makes us wait (busy timeout) rather than fail.
class TSQLiteConnection {
public:
    TSQLiteConnection();
    ~TSQLiteConnection();
    TSQLiteConnection(const TSQLiteConnection &) = delete;
    TSQLiteConnection &operator=(const TSQLiteConnection &) = delete;

    // Opens an existing file for reading and writing; never creates one.
    void Open(const QString &fileName);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    QString FileName() const { return m_fileName; }
    // Throws a Russian error when no database is open.
    SQLite::Database &db();
    void Exec(const char *sql);
    // How long a statement waits for another workstation's writer before it fails as busy; kept
    // for the files opened later too.
    void SetBusyTimeout(int milliseconds);
    int BusyTimeout() const { return m_busyTimeoutMs; }
    qint64 LastInsertRowId();

    int transactionDepth() const { return m_depth; }

    // Prepared statements are kept per text: the same insert run for every row of a schedule (or
    // of a whole demo office) is compiled once. A statement handed out is owned by its taker until
    // given back; given back, it is reset and its parameters cleared.
    std::unique_ptr<SQLite::Statement> TakeStatement(const std::string &sql);
    // Statements taken before the file was closed or switched are not given back.
    void GiveBackStatement(const std::string &sql, std::unique_ptr<SQLite::Statement> statement, int fileGeneration);
    int FileGeneration() const { return m_generation; }

private:
    friend class TTransaction;
    void tuneIfNotYet();
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
    std::unique_ptr<SQLite::Database> m_db;
    QString m_fileName;
    int m_depth = 0;
    int m_generation = 0;
    int m_busyTimeoutMs;
    bool m_tuned = false;
};

// Waits only the given time for a busy file while it lives, then restores the usual wait.
class TBusyTimeoutScope {
public:
    TBusyTimeoutScope(TSQLiteConnection &connection, int milliseconds);
    ~TBusyTimeoutScope();
    TBusyTimeoutScope(const TBusyTimeoutScope &) = delete;
    TBusyTimeoutScope &operator=(const TBusyTimeoutScope &) = delete;

private:
    TSQLiteConnection &m_connection;
    int m_saved;
};

// All-or-nothing scope: begins an immediate transaction unless one is already open on the
// connection (then it joins it), commits on commit(), rolls back when left without commit().
class TTransaction {
public:
    explicit TTransaction(TSQLiteConnection &connection);
    ~TTransaction();
    TTransaction(const TTransaction &) = delete;
    TTransaction &operator=(const TTransaction &) = delete;
    void commit();

private:
    TSQLiteConnection &m_connection;
    bool m_owner = false;
    bool m_done = false;
};

} // namespace quorvan
