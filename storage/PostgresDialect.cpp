#include "PostgresDialect.h"

#include "PgClient.h"
#include "SchemaScript.h"
#include "StorageErrors.h"
#include "Win1251.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTime>
#include <QUrl>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace quorvan {

namespace {

bool identStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool identChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string lower(std::string text)
{
    for (char &c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Copies a quoted part as it is, doubled quotes included; returns the position after it.
size_t copyQuoted(const std::string &sql, size_t i, std::string &out)
{
    const char quote = sql[i];
    out += quote;
    ++i;
    while (i < sql.size()) {
        out += sql[i];
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                out += sql[i + 1];
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

// Lower-case name → the first spelling of it in a text; quoted parts are skipped.
void collectSpellings(const std::string &text, std::unordered_map<std::string, std::string> &names)
{
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\'' || c == '"') {
            std::string skipped;
            i = copyQuoted(text, i, skipped);
        } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
            i = text.find('\n', i);
            if (i == std::string::npos) {
                return;
            }
        } else if (identStart(c)) {
            const size_t from = i;
            while (i < text.size() && identChar(text[i])) {
                ++i;
            }
            const std::string word = text.substr(from, i - from);
            names.emplace(lower(word), word);
        } else {
            ++i;
        }
    }
}

const std::unordered_map<std::string, std::string> &schemaSpellings()
{
    static const auto names = [] {
        std::unordered_map<std::string, std::string> found;
        collectSpellings(TPostgresDialect::SchemaScript(), found);
        return found;
    }();
    return names;
}

QString detail(const QString &what, const QString &serverText)
{
    return what + QStringLiteral("\r\nПодробности: ") + serverText.trimmed();
}

} // namespace

const TPostgresDialect &TPostgresDialect::Instance()
{
    static const TPostgresDialect dialect;
    return dialect;
}

bool TPostgresDialect::IsConnectionText(const QString &target)
{
    const QString t = target.trimmed();
    return t.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
        || t.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

namespace {

// The parts of a "postgresql://[user[:password]@][host][:port][/database][?key=value&…]" text.
struct TUriParts {
    QString Scheme;    // "postgresql://"
    QString UserInfo;  // "user:password"
    QString Hosts;     // "host:port"
    QString Path;      // "database", percent-encoded
    QStringList Query; // "key=value"
    bool HasPath = false;

    static TUriParts Split(const QString &target)
    {
        TUriParts parts;
        QString rest = target.trimmed();
        const int schemeEnd = rest.indexOf(QLatin1String("://"));
        parts.Scheme = rest.left(schemeEnd + 3);
        rest = rest.mid(schemeEnd + 3);
        const int q = rest.indexOf(QLatin1Char('?'));
        if (q >= 0) {
            parts.Query = rest.mid(q + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts);
            rest = rest.left(q);
        }
        const int slash = rest.indexOf(QLatin1Char('/'));
        if (slash >= 0) {
            parts.HasPath = true;
            parts.Path = rest.mid(slash + 1);
            rest = rest.left(slash);
        }
        const int at = rest.lastIndexOf(QLatin1Char('@'));
        if (at >= 0) {
            parts.UserInfo = rest.left(at);
            rest = rest.mid(at + 1);
        }
        parts.Hosts = rest;
        return parts;
    }
    QString Join() const
    {
        QString text = Scheme;
        if (!UserInfo.isEmpty()) {
            text += UserInfo + QLatin1Char('@');
        }
        text += Hosts;
        if (HasPath) {
            text += QLatin1Char('/') + Path;
        }
        if (!Query.isEmpty()) {
            text += QLatin1Char('?') + Query.join(QLatin1Char('&'));
        }
        return text;
    }
    void RemoveParam(const QString &key)
    {
        const QString prefix = key + QLatin1Char('=');
        Query.erase(std::remove_if(Query.begin(), Query.end(),
                                   [&prefix](const QString &item) { return item.startsWith(prefix); }),
                    Query.end());
    }
    QString Param(const QString &key) const
    {
        const QString prefix = key + QLatin1Char('=');
        for (const QString &item : Query) {
            if (item.startsWith(prefix)) {
                return QUrl::fromPercentEncoding(item.mid(prefix.size()).toUtf8());
            }
        }
        return QString();
    }
};

} // namespace

QString TPostgresDialect::WithoutPassword(const QString &target)
{
    if (!IsConnectionText(target)) {
        return target;
    }
    TUriParts parts = TUriParts::Split(target);
    const int colon = parts.UserInfo.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        parts.UserInfo = parts.UserInfo.left(colon);
    }
    parts.RemoveParam(QStringLiteral("password"));
    return parts.Join();
}

QString TPostgresDialect::DatabaseName(const QString &target)
{
    const TUriParts parts = TUriParts::Split(target);
    const QString named = parts.Param(QStringLiteral("dbname"));
    if (!named.isEmpty()) {
        return named;
    }
    return QUrl::fromPercentEncoding(parts.Path.toUtf8());
}

QString TPostgresDialect::WithDatabase(const QString &target, const QString &database)
{
    TUriParts parts = TUriParts::Split(target);
    parts.RemoveParam(QStringLiteral("dbname"));
    parts.HasPath = true;
    parts.Path = QString::fromLatin1(QUrl::toPercentEncoding(database));
    return parts.Join();
}

const char *TPostgresDialect::SessionSetup()
{
    // Compiling a plan to machine code pays off for long analytic queries, not for ours: the
    // planner's guess of a large delay-indexing update made it spend a third of a second compiling.
    // Our reads go by key into tables an office server keeps in memory or on solid-state disks; at
    // the default page cost, made for spinning disks, the planner read all credits of a large office
    // to join them with one day's ten thousand rows (twice the time of reading each by its key).
    // Several workstations share the server's few cores; a query split over helper processes ran
    // the list of a day's payments in 290 ms instead of 80 ms on two of them.
    return "SET client_encoding TO 'WIN1251'; SET datestyle TO 'ISO, YMD'; SET lock_timeout TO '10s'; "
           "SET statement_timeout TO '10s'; SET default_transaction_isolation TO 'read committed'; SET jit TO off; "
           "SET random_page_cost TO 1.1; SET max_parallel_workers_per_gather TO 0";
}

const char *TPostgresDialect::KeyColumn(const std::string &table)
{
    static const std::unordered_map<std::string, const char *> keys{
        {"debtors", "DebtorID"},         {"credits", "CreditID"},          {"paymentschedule", "ScheduleID"},
        {"paymenthistory", "PaymentID"}, {"paymentreplans", "PaymentID"}, {"paymentreversals", "ReversalID"}};
    const auto found = keys.find(lower(table));
    return found == keys.end() ? nullptr : found->second;
}

TPgStatementText TPostgresDialect::Translate(const std::string &sql)
{
    TPgStatementText out;
    std::string &text = out.Text;
    text.reserve(sql.size() + 24);
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            i = copyQuoted(sql, i, text);
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            text += "::";
            i += 2;
        } else if (c == ':' && i + 1 < sql.size() && identStart(sql[i + 1])) {
            size_t end = i + 1;
            while (end < sql.size() && identChar(sql[end])) {
                ++end;
            }
            const std::string name = sql.substr(i + 1, end - i - 1);
            size_t number = 0;
            while (number < out.ParamNames.size() && out.ParamNames[number] != name) {
                ++number;
            }
            if (number == out.ParamNames.size()) {
                out.ParamNames.push_back(name);
            }
            text += '$';
            text += std::to_string(number + 1);
            i = end;
        } else {
            text += c;
            ++i;
        }
    }
    while (!text.empty() && (std::isspace(static_cast<unsigned char>(text.back())) || text.back() == ';')) {
        text.pop_back();
    }
    // "INSERT INTO Table …": the new key comes back with the insert itself.
    size_t p = text.find_first_not_of(" \t\r\n");
    auto word = [&text, &p]() {
        p = text.find_first_not_of(" \t\r\n", p);
        if (p == std::string::npos) {
            return std::string();
        }
        const size_t from = p;
        while (p < text.size() && identChar(text[p])) {
            ++p;
        }
        return text.substr(from, p - from);
    };
    if (p != std::string::npos && lower(word()) == "insert" && lower(word()) == "into") {
        const char *key = KeyColumn(word());
        if (key && lower(text).find("returning") == std::string::npos) {
            text += " RETURNING ";
            text += key;
            out.ReturnsKey = true;
        }
    }
    return out;
}

QString TPostgresDialect::RestoreName(const std::string &folded, const std::string &statement)
{
    std::unordered_map<std::string, std::string> own;
    collectSpellings(statement, own);
    auto found = own.find(folded);
    if (found != own.end()) {
        return QString::fromStdString(found->second);
    }
    const auto &schema = schemaSpellings();
    const auto known = schema.find(folded);
    if (known != schema.end()) {
        return QString::fromStdString(known->second);
    }
    return QString::fromStdString(folded);
}

FieldKind TPostgresDialect::KindOfType(unsigned typeCode)
{
    switch (typeCode) {
    case PgType::Int4:
    case PgType::Int8:
        return FieldKind::Integer;
    case PgType::Int2: // the flags
    case PgType::Bool:
        return FieldKind::Boolean;
    case PgType::Numeric:
    case PgType::Float4:
    case PgType::Float8:
        return FieldKind::Money;
    case PgType::Timestamp:
    case PgType::TimestampTz:
    case PgType::Date:
        return FieldKind::DateTime;
    default:
        return FieldKind::String;
    }
}

TDateTime TPostgresDialect::ReadDateTime(const char *text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
    const char *p = text;
    auto number = [&p](int digits, int &target) {
        int value = 0;
        int read = 0;
        while (read < digits && std::isdigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + (*p - '0');
            ++p;
            ++read;
        }
        target = value;
        return read > 0;
    };
    if (!number(4, year) || *p++ != '-' || !number(2, month) || *p++ != '-' || !number(2, day)) {
        return 0;
    }
    if (*p == ' ' || *p == 'T') {
        ++p;
        if (!number(2, hour) || *p++ != ':' || !number(2, minute)) {
            return 0;
        }
        if (*p == ':') {
            ++p;
            number(2, second);
        }
        if (*p == '.') {
            ++p;
            // Fractions come without trailing zeros: ".5" is 500 ms.
            int scale = 100;
            while (std::isdigit(static_cast<unsigned char>(*p))) {
                ms += (*p - '0') * scale;
                scale /= 10;
                ++p;
            }
        }
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid()) {
        return 0;
    }
    // Not through a local QDateTime: its time-zone lookup per value was most of the time of
    // reading a long report.
    return DateAndTimeToDateTime(date, time);
}

TFieldValue TPostgresDialect::ReadValue(FieldKind kind, unsigned typeCode, const char *text, int length)
{
    switch (kind) {
    case FieldKind::Integer:
        return TFieldValue(static_cast<qint64>(std::strtoll(text, nullptr, 10)));
    case FieldKind::Money:
        return TFieldValue(Currency::fromStoredText(QString::fromLatin1(text, length)).value_or(Currency()));
    case FieldKind::DateTime:
        return TFieldValue(ReadDateTime(text));
    case FieldKind::Boolean:
        if (typeCode == PgType::Bool) {
            return TFieldValue(text[0] == 't');
        }
        return TFieldValue(std::strtoll(text, nullptr, 10) != 0);
    case FieldKind::String:
        break;
    }
    return TFieldValue(Win1251::decode(QByteArray(text, length)));
}

QString TPostgresDialect::DescribeError(const std::string &sqlState, const QString &serverText)
{
    const std::string cls = sqlState.substr(0, 2);
    QString what;
    if (sqlState == "40P01" || sqlState == "40001") {
        what = QStringLiteral("Другая рабочая станция одновременно изменяла те же данные; изменение не сохранено. "
                              "Повторите действие.");
    } else if (sqlState == "55P03") {
        what = QStringLiteral("База данных занята: другая рабочая станция сейчас записывает в неё. "
                              "Повторите действие немного позже.");
    } else if (sqlState == "57014") {
        what = QStringLiteral("Сервер базы данных не выполнил запрос за отведённое время. Повторите действие "
                              "немного позже.");
    } else if (cls == "23") {
        what = QStringLiteral("База данных отклонила изменение: оно нарушило бы её правила целостности.");
    } else if (sqlState == "42P01" || sqlState == "42703" || sqlState == "42883") {
        what = QStringLiteral("В базе данных нет нужной таблицы или поля: вероятно, это база данных другой "
                              "программы или другой версии. Выберите базу данных программы.");
    } else if (cls == "08" || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03") {
        what = QStringLiteral("Связь с сервером базы данных прервана. Проверьте сеть и работу сервера и повторите "
                              "действие.");
    } else if (cls == "28") {
        what = QStringLiteral("Сервер базы данных отклонил имя пользователя или пароль.");
    } else if (sqlState == "3D000") {
        what = QStringLiteral("На сервере нет такой базы данных. Проверьте её имя.");
    } else if (sqlState == "42501") {
        what = QStringLiteral("Нет прав на это действие в базе данных на сервере. Обратитесь к администратору "
                              "сервера.");
    } else if (sqlState == "25006") {
        what = QStringLiteral("База данных на сервере доступна только для чтения.");
    } else if (sqlState == "53100") {
        what = QStringLiteral("На сервере базы данных не хватает места на диске. Обратитесь к администратору "
                              "сервера.");
    } else if (cls == "53") {
        what = QStringLiteral("Серверу базы данных не хватает ресурсов. Повторите действие немного позже.");
    } else if (cls == "22") {
        what = QStringLiteral("Сервер базы данных не принял значение.");
    } else {
        what = QStringLiteral("Ошибка базы данных.");
    }
    return detail(what, serverText);
}

void TPostgresDialect::Raise(const TPgFailure &failure, const QString &context)
{
    const QString serverText = QString::fromUtf8(failure.Message.c_str());
    std::string state = failure.SqlState;
    if (failure.ConnectionLost && state.empty()) {
        state = "08006";
    }
    QString message = DescribeError(state, serverText);
    if (!context.isEmpty()) {
        message = context + QStringLiteral("\r\n") + message;
    }
    if (state == "40P01" || state == "40001") {
        throw EDatabaseRetry(message);
    }
    if (state == "55P03" || state == "57014") {
        throw EDatabaseBusy(message);
    }
    throw EDatabaseError(message);
}

QString TPostgresDialect::DescribeConnectFailure(const QString &libpqText, const QString &target)
{
    const QString t = libpqText;
    QString what;
    if (t.contains(QLatin1String("password authentication failed")) || t.contains(QLatin1String("no password supplied"))
        || t.contains(QLatin1String("password is required"))) {
        what = QStringLiteral("Сервер отклонил пароль пользователя. Проверьте имя пользователя и пароль.");
    } else if (t.contains(QLatin1String("database \"")) && t.contains(QLatin1String("does not exist"))) {
        what = QStringLiteral("На сервере нет базы данных \"%1\". Проверьте её имя или создайте её.")
                   .arg(DatabaseName(target));
    } else if (t.contains(QLatin1String("Connection refused"))) {
        what = QStringLiteral("Сервер базы данных отказал в подключении: по этому адресу и порту он не принимает "
                              "подключения. Проверьте адрес и порт и запущен ли сервер.");
    } else if (t.contains(QLatin1String("no pg_hba.conf entry")) || t.contains(QLatin1String("role \""))
               || t.contains(QLatin1String("permission denied"))) {
        what = QStringLiteral("Сервер базы данных не разрешает этому пользователю подключаться с этого компьютера. "
                              "Обратитесь к администратору сервера.");
    } else if (t.contains(QLatin1String("SSL"), Qt::CaseInsensitive)) {
        what = QStringLiteral("Не удалось установить защищённое (SSL) соединение с сервером базы данных. Проверьте "
                              "настройку SSL.");
    } else if (t.contains(QLatin1String("could not translate host name")) || t.contains(QLatin1String("timeout expired"))
               || t.contains(QLatin1String("No route to host")) || t.contains(QLatin1String("unreachable"))
               || t.contains(QLatin1String("No such file or directory"))) {
        what = QStringLiteral("Сервер базы данных недоступен. Проверьте его адрес, сеть и запущен ли сервер.");
    } else if (t.contains(QLatin1String("the database system is"))) {
        what = QStringLiteral("Сервер базы данных запускается или останавливается. Повторите подключение немного "
                              "позже.");
    } else {
        what = QStringLiteral("Не удалось подключиться к серверу базы данных.");
    }
    return detail(what, t);
}

bool TPostgresDialect::IsPasswordRefusal(const QString &libpqText)
{
    return libpqText.contains(QLatin1String("password authentication failed"))
        || libpqText.contains(QLatin1String("no password supplied"))
        || libpqText.contains(QLatin1String("password is required"));
}

void TPostgresDialect::RememberPassword(const QString &target, const QString &password)
{
    const auto options = TPgConnection::ParseConnectionText(WithoutPassword(target).toStdString());
    auto field = [&options](const char *key, const char *fallback) {
        const auto found = options.find(key);
        QString value = found == options.end() || found->second.empty() ? QString::fromLatin1(fallback)
                                                                        : QString::fromStdString(found->second);
        value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
        return value;
    };
    QString secret = password;
    secret.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char(':'), QStringLiteral("\\:"));
    const QString line = QStringList{field("host", "localhost"), field("port", "5432"), field("dbname", "*"),
                                     field("user", "*"), secret}
                             .join(QLatin1Char(':'));
    QString path = QString::fromLocal8Bit(qgetenv("PGPASSFILE"));
    if (path.isEmpty()) {
        path = QDir::homePath() + QStringLiteral("/.pgpass");
    }
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        throw Exception(QStringLiteral("Не удалось запомнить пароль в файле %1: %2").arg(path, file.errorString()));
    }
    // libpq ignores a password file others can read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write((line + QLatin1Char('\n')).toUtf8());
}

QString TPostgresDialect::OldServerMessage(int serverVersion)
{
    return QStringLiteral("Сервер базы данных слишком старый (версия %1.%2). Нужна версия 13 или новее.")
        .arg(serverVersion / 10000)
        .arg(serverVersion % 10000);
}

} // namespace quorvan

namespace quorvan {
const char *TPostgresDialect::SchemaScript()
{
    return ServerSchemaScript();
}
} // namespace quorvan
