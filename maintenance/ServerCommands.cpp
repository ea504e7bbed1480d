#include "ServerCommands.h"

#include "ConnectionTarget.h"
#include "PaymentStore.h"

#include "Currency.h"
#include "CurrencyFromRaw.h"
#include "DatabaseCheck.h"
#include "DateTime.h"
#include "PgClient.h"
#include "PostgresDialect.h"
#include "SchemaResources.h"
#include "SchemaScript.h"
#include "SchemaTables.h"
#include "StorageErrors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <set>

namespace quorvan {

namespace {

void appendEscaped(std::string &out, const char *bytes, int size)
{
    for (int i = 0; i < size; ++i) {
        const char c = bytes[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

// A money cell as the file's reader takes it: an integer, a REAL scaled in extended precision,
// or the stored text.
std::string moneyText(const SQLite::Column &column)
{
    Currency value;
    if (column.isInteger()) {
        value = Currency::fromRubles(column.getInt64());
    } else if (column.isFloat()) {
        value = CurrencyFromRaw(TExtended(column.getDouble()) * Currency::Scale);
    } else {
        value = Currency::fromStoredText(QString::fromLatin1(column.getText())).value_or(Currency());
    }
    return value.toStoredText().toStdString();
}

QString seconds(const QElapsedTimer &timer)
{
    return QString::number(timer.elapsed() / 1000.0, 'f', 1);
}

[[noreturn]] void raise(const EPgFailure &e, const QString &context)
{
    TPostgresDialect::Raise(e.failure(), context);
}

QString pgTool(const char *name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty()) {
        return found;
    }
    QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(versions.begin(), versions.end(),
              [](const QString &a, const QString &b) { return a.toInt() > b.toInt(); });
    for (const QString &v : versions) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, QString::fromLatin1(name));
        if (QFileInfo(path).isExecutable()) {
            return path;
        }
    }
    throw Exception(QStringLiteral("Программа %1 не найдена. Установите клиент PostgreSQL (пакет postgresql-client).")
                        .arg(QString::fromLatin1(name)));
}

// Runs a server tool with its arguments passed as they are (no shell); the output of a failure
// is the detail.
void runTool(const QString &program, const QStringList &arguments, const QString &what,
             const QString &password = QString())
{
    QProcess process;
    if (!password.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PGPASSWORD"), password);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    if (!process.waitForStarted(30000)) {
        throw Exception(QStringLiteral("%1: не удалось запустить %2.").arg(what, program));
    }
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        throw Exception(QStringLiteral("%1.\r\nПодробности: %2")
                            .arg(what, QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
    }
}

// The connection text for a server tool's command line, which others on the machine can read: a
// password typed into the text travels in the tool's environment instead.
QString toolTarget(const QString &target, QString *password)
{
    const auto options = TPgConnection::ParseConnectionText(target.trimmed().toStdString());
    const auto found = options.find("password");
    *password = found == options.end() ? QString() : QString::fromStdString(found->second);
    return TConnectionTarget::Parse(target).Text();
}

// Copies one table's rows with every column as they are (keys included); the values the database
// keeps come with them, so the triggers rest while they arrive. Returns the rows copied.
long long copyTable(SQLite::Database &source, TPgConnection &server, const TSchemaTable &table)
{
    const std::string name = table.Name.toStdString();
    std::set<std::string> serverColumns;
    {
        const TPgResult columns = server.Exec("SELECT column_name FROM information_schema.columns WHERE "
                                              "table_schema = current_schema() AND table_name = $1",
                                              {table.Name.toLower().toStdString()});
        for (int i = 0; i < columns.Rows(); ++i) {
            serverColumns.insert(columns.Text(i, 0));
        }
    }
    std::vector<std::string> names;
    std::vector<std::string> kinds;
    {
        SQLite::Statement info(source, "SELECT name, upper(type) FROM pragma_table_info(?)");
        info.bind(1, name);
        while (info.executeStep()) {
            const std::string column = info.getColumn(0).getString();
            // A column the server lacks would be lost with its values: the move stops instead.
            if (!serverColumns.count(QString::fromStdString(column).toLower().toStdString())) {
                throw Exception(QStringLiteral("В таблице %1 на сервере нет столбца %2.")
                                    .arg(table.Name, QString::fromStdString(column)));
            }
            names.push_back(column);
            kinds.push_back(info.getColumn(1).getString());
        }
    }
    std::string list;
    for (const auto &column : names) {
        list += (list.empty() ? "" : ", ") + column;
    }
    std::string rows;
    long long count = 0;
    SQLite::Statement select(source, "SELECT " + list + " FROM " + name + " ORDER BY rowid");
    while (select.executeStep()) {
        for (int i = 0; i < static_cast<int>(names.size()); ++i) {
            if (i > 0) {
                rows += '\t';
            }
            const SQLite::Column column = select.getColumn(i);
            const std::string &kind = kinds[static_cast<size_t>(i)];
            if (column.isNull()) {
                rows += "\\N";
            } else if (kind == "CURRENCY") {
                rows += moneyText(column);
            } else if ((kind == "INTEGER" || kind == "BOOLEAN") && column.isFloat()) {
                rows += std::to_string(static_cast<long long>(column.getDouble()));
            } else if (kind == "DATETIME" && column.getBytes() == 0) {
                rows += "\\N";
            } else {
                appendEscaped(rows, static_cast<const char *>(column.getBlob()), column.getBytes());
            }
        }
        rows += '\n';
        ++count;
    }
    server.Exec("ALTER TABLE " + name + " DISABLE TRIGGER USER");
    server.CopyIn("COPY " + name + " (" + list + ") FROM STDIN", rows);
    server.Exec("ALTER TABLE " + name + " ENABLE TRIGGER USER");
    return count;
}

// Each table's row count and the sum of each of its money columns, as the file's reader takes
// the values, on both sides; a table named with what differs.
QStringList compareCopies(SQLite::Database &source, TPgConnection &server)
{
    QStringList differences;
    for (const TSchemaTable &table : SchemaTables()) {
        const std::string name = table.Name.toStdString();
        const QStringList money = table.MoneyColumns();
        long long fileRows = 0;
        std::vector<Currency> fileSums(size_t(money.size()));
        if (source.tableExists(name)) {
            std::string columns = "1";
            for (const QString &column : money) {
                columns += ", " + column.toStdString();
            }
            SQLite::Statement rows(source, "SELECT " + columns + " FROM " + name);
            while (rows.executeStep()) {
                ++fileRows;
                for (int i = 0; i < money.size(); ++i) {
                    const SQLite::Column cell = rows.getColumn(i + 1);
                    if (!cell.isNull()) {
                        fileSums[size_t(i)] += *Currency::fromStoredText(QString::fromStdString(moneyText(cell)));
                    }
                }
            }
        }
        std::string totals = "SELECT count(*)";
        for (const QString &column : money) {
            totals += ", IfNull(sum(" + column.toStdString() + "), 0)";
        }
        const TPgResult found = server.Exec(totals + " FROM " + name);
        const long long serverRows = std::atoll(found.Text(0, 0));
        if (serverRows != fileRows) {
            differences
                << QStringLiteral("%1: строк в файле %2, на сервере %3").arg(table.Name).arg(fileRows).arg(serverRows);
            continue;
        }
        for (int i = 0; i < money.size(); ++i) {
            const Currency onServer =
                Currency::fromStoredText(QString::fromLatin1(found.Text(0, i + 1))).value_or(Currency());
            if (onServer != fileSums[size_t(i)]) {
                differences << QStringLiteral("%1.%2: сумма в файле %3, на сервере %4")
                                   .arg(table.Name, money[i], fileSums[size_t(i)].toStoredText(),
                                        onServer.toStoredText());
            }
        }
    }
    return differences;
}

} // namespace

void MigrateToServer(const QString &file, const QString &target, const std::function<void(const QString &)> &progress)
{
    if (TConnectionTarget::Parse(file).IsServer() || !TConnectionTarget::Parse(target).IsServer()) {
        throw Exception(QStringLiteral("Перенос идёт из файла базы данных в базу данных на сервере: quorvan-db migrate "
                                       "ФАЙЛ postgresql://пользователь@сервер:порт/база"));
    }
    const QString shown = TConnectionTarget::Parse(target).Text();
    QElapsedTimer total;
    total.start();
    QElapsedTimer step;
    step.start();
    const QStringList problems = CheckDatabase(file);
    if (!problems.isEmpty()) {
        throw Exception(QStringLiteral("Файл %1 не прошёл проверку, перенос не начат:\r\n  %2")
                            .arg(file, problems.mid(0, 10).join(QStringLiteral("\r\n  "))));
    }
    progress(QStringLiteral("Файл %1 проверен (%2 с)").arg(file, seconds(step)));
    step.restart();
    // The database itself is made bare (or an empty one the administrator made is taken); the
    // schema comes with the rows in the one transaction below. A run killed half-way thus leaves
    // a database without tables, which no check or workstation takes for a sound empty office and
    // which the next run fills.
    const bool made = CreateBareServerDatabase(target);

    const QString context = made
                                ? QStringLiteral("Перенос в базу данных %1 не удался; она удалена.").arg(shown)
                                : QStringLiteral("Перенос в базу данных %1 не удался; она осталась пустой.").arg(shown);
    const auto dropMade = [&] {
        if (!made) {
            return;
        }
        try {
            DropServerDatabase(target);
        } catch (...) {
            // The first failure is the one to tell.
        }
    };
    try {
        SQLite::Database source(file.toStdString(), SQLite::OPEN_READONLY); // SQLite takes UTF-8 names
        TPgConnection server;
        server.Open(target.trimmed().toStdString());
        server.Exec(TPostgresDialect::SessionSetup());
        server.Exec("SET statement_timeout TO 0; SET synchronous_commit TO off");
        // One read transaction on the file and one write transaction on the server: the copy is
        // of one moment and lands whole, schema and rows, or not at all.
        source.exec("BEGIN");
        server.Exec("BEGIN");
        server.Exec(ServerSchemaScript());
        progress(QStringLiteral("Создана схема базы данных %1 (%2 с)").arg(shown, seconds(step)));
        for (const TSchemaTable &table : SchemaTables()) {
            step.restart();
            const std::string name = table.Name.toStdString();
            // The rows the schema ships with (settings, counters, "look at everything" marks) give
            // way to the file's own.
            server.Exec("DELETE FROM " + name);
            if (!source.tableExists(name)) {
                // A file opened for reading only may be of a build before the table: it has no rows.
                continue;
            }
            const long long count = copyTable(source, server, table);
            progress(QStringLiteral("%1: %2 строк (%3 с)").arg(table.Name).arg(count).arg(seconds(step)));
        }
        step.restart();
        for (const TSchemaTable &table : SchemaTables()) {
            if (table.Key.isEmpty()) {
                continue;
            }
            // The engine's own count goes on above the copied keys (a table whose key is not counted
            // by the server has no sequence, and setval of none does nothing). The column argument
            // is taken literally, so in the folded spelling.
            const std::string name = table.Name.toStdString();
            const std::string key = table.Key.toStdString();
            server.Exec("SELECT setval(pg_get_serial_sequence('" + name + "', '" + table.Key.toLower().toStdString()
                        + "'), IfNull(Max(" + key + "), 0) + 1, false) FROM " + name);
        }
        // An undone payment's key and receipt number are not given again on the server either.
        server.Exec("SELECT setval(pg_get_serial_sequence('PaymentHistory', 'paymentid'), "
                    "Greatest(IfNull((SELECT Max(PaymentID) FROM PaymentHistory), 0), "
                    "IfNull((SELECT Max(PaymentID) FROM PaymentReversals), 0)) + 1, false)");
        server.Exec("UPDATE OrderNumbers SET LastNumber = " QUORVAN_HIGHEST_RECEIPT);
        // Nothing lands that is not the file's: every table's rows and money, counted on both sides
        // inside the two transactions.
        step.restart();
        const QStringList differences = compareCopies(source, server);
        if (!differences.isEmpty()) {
            throw Exception(QStringLiteral("Данные на сервере не совпали с файлом:\r\n  %1")
                                .arg(differences.join(QStringLiteral("\r\n  "))));
        }
        progress(QStringLiteral("Строки и суммы всех %1 таблиц совпали с файлом (%2 с)")
                     .arg(SchemaTables().size())
                     .arg(seconds(step)));
        server.Exec("COMMIT");
        source.exec("COMMIT");
        // The program's own tables only: a database-wide run makes the server warn about every
        // system table a user who is not a superuser may not analyse.
        std::string analysed;
        for (const TSchemaTable &table : SchemaTables()) {
            analysed += (analysed.empty() ? "ANALYZE " : ", ") + table.Name.toStdString();
        }
        server.Exec(analysed + ", OrderNumbers");
        progress(QStringLiteral("Счётчики ключей и номеров ордеров установлены, статистика собрана (%1 с)")
                     .arg(seconds(step)));
    } catch (const EPgFailure &e) {
        dropMade();
        raise(e, context);
    } catch (const SQLite::Exception &e) {
        dropMade();
        throw Exception(context + QStringLiteral("\r\nПодробности: ") + QString::fromUtf8(e.what()));
    }
    step.restart();
    const QStringList found = CheckDatabase(target);
    if (!found.isEmpty()) {
        throw Exception(
            QStringLiteral("База данных %1 на сервере не прошла проверку после переноса (%2):\r\n  %3")
                .arg(shown, QString::number(found.size()), found.mid(0, 10).join(QStringLiteral("\r\n  "))));
    }
    progress(QStringLiteral("База данных %1 проверена на сервере: ошибок не найдено (%2 с)").arg(shown, seconds(step)));
    progress(QStringLiteral("Перенос занял %1 с").arg(seconds(total)));
}

QString BackupServerDatabase(const QString &target, const QString &folder)
{
    if (!QDir().mkpath(folder)) {
        throw Exception(QStringLiteral("Не удалось создать папку %1.").arg(folder));
    }
    const QString stem = QDir(folder).filePath(TConnectionTarget::Parse(target).DatabaseName() + QLatin1Char('_')
                                               + Clock::Moment().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    QString path = stem + QStringLiteral(".dump");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo::exists(path + QStringLiteral(".part")); ++n) {
        path = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".dump");
    }
    const QString part = path + QStringLiteral(".part");
    const QString what =
        QStringLiteral("Не удалось создать копию базы данных %1").arg(TConnectionTarget::Parse(target).Text());
    QString password;
    const QString dumped = toolTarget(target, &password);
    try {
        runTool(pgTool("pg_dump"),
                {QStringLiteral("-Fc"), QStringLiteral("-f"), part, QStringLiteral("--dbname=") + dumped}, what,
                password);
        runTool(pgTool("pg_restore"), {QStringLiteral("--list"), part}, what);
    } catch (...) {
        QFile::remove(part);
        throw;
    }
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        throw Exception(QStringLiteral("%1: не удалось переименовать %2.").arg(what, part));
    }
    return path;
}

void RestoreServerDatabase(const QString &dump, const QString &target)
{
    const QString shown = TConnectionTarget::Parse(target).Text();
    if (!QFileInfo(dump).isFile()) {
        throw Exception(QStringLiteral("Копия %1 не найдена.").arg(dump));
    }
    const QString what = QStringLiteral("Не удалось восстановить базу данных %1 из копии %2").arg(shown, dump);
    runTool(pgTool("pg_restore"), {QStringLiteral("--list"), dump}, what);
    // Only into a new database: the one in use is never overwritten; switching to the restored
    // one is the administrator's decision.
    if (!CreateBareServerDatabase(target)) {
        throw Exception(QStringLiteral("База данных %1 уже есть на сервере. Восстановление делается в новую базу "
                                       "данных: укажите новое имя.")
                            .arg(shown));
    }
    QString password;
    const QString restored = toolTarget(target, &password);
    try {
        runTool(pgTool("pg_restore"),
                {QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"),
                 QStringLiteral("--single-transaction"), QStringLiteral("--dbname=") + restored, dump},
                what, password);
    } catch (...) {
        try {
            DropServerDatabase(target);
        } catch (...) {
        }
        throw;
    }
    const QStringList problems = CheckDatabase(target);
    if (!problems.isEmpty()) {
        throw Exception(QStringLiteral("Восстановленная база данных %1 не прошла проверку:\r\n  %2")
                            .arg(shown, problems.mid(0, 10).join(QStringLiteral("\r\n  "))));
    }
}

} // namespace quorvan
