#include "PgClient.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>

namespace quorvan {

TPgResult::TPgResult(pg_result *result) : m_result(result, &PQclear) {}

int TPgResult::Rows() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int TPgResult::ChangedRows() const
{
    if (!m_result) {
        return 0;
    }
    const char *count = PQcmdTuples(m_result.get());
    return count && *count ? std::atoi(count) : 0;
}

int TPgResult::Columns() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

std::string TPgResult::ColumnName(int column) const
{
    const char *name = PQfname(m_result.get(), column);
    return name ? name : std::string();
}

unsigned TPgResult::ColumnType(int column) const
{
    return PQftype(m_result.get(), column);
}

bool TPgResult::IsNull(int row, int column) const
{
    return PQgetisnull(m_result.get(), row, column) != 0;
}

const char *TPgResult::Text(int row, int column) const
{
    return PQgetvalue(m_result.get(), row, column);
}

int TPgResult::Length(int row, int column) const
{
    return PQgetlength(m_result.get(), row, column);
}

TPgConnection::~TPgConnection()
{
    Close();
}

void TPgConnection::Open(const std::string &connectionText, const std::string &password)
{
    Close();
    const char *keys[] = {"dbname", "fallback_application_name", password.empty() ? nullptr : "password", nullptr};
    const char *values[] = {connectionText.c_str(), "Quorvan", password.c_str(), nullptr};
    PGconn *conn = PQconnectdbParams(keys, values, 1);
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        TPgFailure failure;
        failure.Message = conn ? PQerrorMessage(conn) : "out of memory";
        failure.ConnectionLost = true;
        PQfinish(conn);
        throw EPgFailure(failure);
    }
    m_conn = conn;
}

void TPgConnection::Close()
{
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
}

int TPgConnection::ServerVersion() const
{
    return m_conn ? PQserverVersion(m_conn) : 0;
}

bool TPgConnection::Reset()
{
    if (!m_conn) {
        return false;
    }
    PQreset(m_conn);
    return PQstatus(m_conn) == CONNECTION_OK;
}

TPgResult TPgConnection::check(pg_result *result)
{
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        return TPgResult(result);
    }
    TPgFailure failure;
    if (result) {
        const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        failure.SqlState = state ? state : "";
        const char *primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        failure.Message = primary ? primary : PQresultErrorMessage(result);
        PQclear(result);
    } else {
        failure.Message = PQerrorMessage(m_conn);
    }
    failure.ConnectionLost = PQstatus(m_conn) != CONNECTION_OK;
    if (failure.Message.empty()) {
        failure.Message = PQerrorMessage(m_conn);
    }
    throw EPgFailure(failure);
}

namespace {
std::vector<const char *> pointers(const std::vector<std::optional<std::string>> &params)
{
    std::vector<const char *> values;
    values.reserve(params.size());
    for (const auto &p : params) {
        values.push_back(p ? p->c_str() : nullptr);
    }
    return values;
}
} // namespace

TPgResult TPgConnection::Exec(const std::string &sql, const std::vector<std::optional<std::string>> &params)
{
    if (!m_conn) {
        throw EPgFailure({"08003", "no connection to the server", true});
    }
    if (params.empty()) {
        return check(PQexec(m_conn, sql.c_str()));
    }
    const auto values = pointers(params);
    return check(PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                              nullptr, 0));
}

void TPgConnection::Prepare(const std::string &name, const std::string &sql)
{
    if (!m_conn) {
        throw EPgFailure({"08003", "no connection to the server", true});
    }
    check(PQprepare(m_conn, name.c_str(), sql.c_str(), 0, nullptr));
}

TPgResult TPgConnection::ExecPrepared(const std::string &name, const std::vector<std::optional<std::string>> &params)
{
    if (!m_conn) {
        throw EPgFailure({"08003", "no connection to the server", true});
    }
    const auto values = pointers(params);
    return check(
        PQexecPrepared(m_conn, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr, nullptr, 0));
}

long long TPgConnection::CopyIn(const std::string &copySql, const std::string &rows)
{
    if (!m_conn) {
        throw EPgFailure({"08003", "no connection to the server", true});
    }
    PGresult *start = PQexec(m_conn, copySql.c_str());
    if (!start || PQresultStatus(start) != PGRES_COPY_IN) {
        check(start);
        throw EPgFailure({"XX000", "COPY did not start", false});
    }
    PQclear(start);
    constexpr size_t chunk = 1 << 20;
    for (size_t at = 0; at < rows.size(); at += chunk) {
        const size_t size = std::min(chunk, rows.size() - at);
        if (PQputCopyData(m_conn, rows.data() + at, static_cast<int>(size)) != 1) {
            break;
        }
    }
    PQputCopyEnd(m_conn, nullptr);
    long long taken = 0;
    while (PGresult *result = PQgetResult(m_conn)) {
        const TPgResult checked = check(result);
        (void)checked;
        taken += std::strtoll(PQcmdTuples(result), nullptr, 10);
    }
    return taken;
}

void TPgConnection::Cancel()
{
    if (!m_conn) {
        return;
    }
    if (PGcancel *cancel = PQgetCancel(m_conn)) {
        char error[256];
        PQcancel(cancel, error, sizeof error);
        PQfreeCancel(cancel);
    }
}

std::map<std::string, std::string> TPgConnection::ParseConnectionText(const std::string &text)
{
    std::map<std::string, std::string> options;
    char *error = nullptr;
    PQconninfoOption *parsed = PQconninfoParse(text.c_str(), &error);
    if (error) {
        PQfreemem(error);
    }
    if (!parsed) {
        return options;
    }
    for (PQconninfoOption *o = parsed; o->keyword; ++o) {
        if (o->val) {
            options[o->keyword] = o->val;
        }
    }
    PQconninfoFree(parsed);
    return options;
}

std::string TPgConnection::QuoteIdentifier(const std::string &name) const
{
    char *quoted = PQescapeIdentifier(m_conn, name.c_str(), name.size());
    if (!quoted) {
        throw EPgFailure({"22000", PQerrorMessage(m_conn), false});
    }
    std::string result(quoted);
    PQfreemem(quoted);
    return result;
}

} // namespace quorvan
