#pragma once

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace quorvan {

// The server's codes of the built-in types the program reads (a domain reports its base type).
namespace PgType {
constexpr unsigned Bool = 16;
constexpr unsigned Int8 = 20;
constexpr unsigned Int2 = 21;
constexpr unsigned Int4 = 23;
constexpr unsigned Text = 25;
constexpr unsigned Float4 = 700;
constexpr unsigned Float8 = 701;
constexpr unsigned Bpchar = 1042;
constexpr unsigned Varchar = 1043;
constexpr unsigned Date = 1082;
constexpr unsigned Timestamp = 1114;
constexpr unsigned TimestampTz = 1184;
constexpr unsigned Numeric = 1700;
} // namespace PgType

// What the server refused, in its own words: the five-character SQLSTATE decides what it means.
struct TPgFailure {
    std::string SqlState;
    std::string Message;
    bool ConnectionLost = false;
};

// A server failure before it is put in the user's words.
class EPgFailure : public std::exception {
public:
    explicit EPgFailure(TPgFailure failure) : m_failure(std::move(failure)) {}
    const TPgFailure &failure() const { return m_failure; }
    const char *what() const noexcept override { return m_failure.Message.c_str(); }

private:
    TPgFailure m_failure;
};

// One statement's whole result, held as the server sent it: every value as text.
class TPgResult {
public:
    TPgResult() = default;
    explicit TPgResult(pg_result *result);
    int Rows() const;
    // Rows an INSERT, UPDATE or DELETE touched; 0 for other statements.
    int ChangedRows() const;
    int Columns() const;
    std::string ColumnName(int column) const;
    unsigned ColumnType(int column) const;
    bool IsNull(int row, int column) const;
    const char *Text(int row, int column) const;
    int Length(int row, int column) const;

private:
    std::shared_ptr<pg_result> m_result;
};

// A session with the server. Parameters travel as untyped text, so the server types each one by
// where it stands, exactly as the file engine takes any value for any column.
class TPgConnection {
public:
    TPgConnection() = default;
    ~TPgConnection();
    TPgConnection(const TPgConnection &) = delete;
    TPgConnection &operator=(const TPgConnection &) = delete;
    TPgConnection(TPgConnection &&other) noexcept : m_conn(other.m_conn) { other.m_conn = nullptr; }

    // Throws EPgFailure with libpq's text when the session cannot be made.
    // A password, when given, travels beside the text and never inside it.
    void Open(const std::string &connectionText, const std::string &password = std::string());
    void Close();
    bool IsOpen() const { return m_conn != nullptr; }
    // "150004" style; 0 without a session.
    int ServerVersion() const;
    // Makes the session again with the same text after the server dropped it.
    bool Reset();

    TPgResult Exec(const std::string &sql, const std::vector<std::optional<std::string>> &params = {});
    // Prepares once under a name of this session; runs by name afterwards.
    void Prepare(const std::string &name, const std::string &sql);
    TPgResult ExecPrepared(const std::string &name, const std::vector<std::optional<std::string>> &params);
    // "COPY … FROM STDIN" fed with text-format rows; returns the rows the server took.
    long long CopyIn(const std::string &copySql, const std::string &rows);
    // Asks the server to stop the statement running on this session (from another thread).
    void Cancel();
    // The options a connection text names (host, port, dbname, user, …), as libpq reads them.
    static std::map<std::string, std::string> ParseConnectionText(const std::string &text);
    // The value as a quoted identifier (names of databases made on request).
    std::string QuoteIdentifier(const std::string &name) const;

private:
    TPgResult check(pg_result *result);
    pg_conn *m_conn = nullptr;
};

} // namespace quorvan
