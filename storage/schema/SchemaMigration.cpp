#include "SchemaMigration.h"
#include "Connection.h"
#include "PgClient.h"
#include "PostgresDialect.h"
#include "SchemaResources.h"
#include "StorageErrors.h"

#include <QRegularExpression>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cstdlib>
#include <sqlite3.h>
#include <string>
#include <utility>
#include <vector>

namespace quorvan {

std::string ServerSchemaUpgrade(int revision)
{
    // The script's sections after the first start with a "-- Revision N" line; each holds what
    // that revision added or changed, written so that it runs on a database of the one before.
    const std::string script = BaseServerSchemaScript();
    const std::string marker = "\n-- Revision " + std::to_string(revision + 1) + "\n";
    const size_t found = script.find(marker);
    return found == std::string::npos ? std::string() : script.substr(found + 1);
}

void UpgradeServerSchema(TConnection &connection)
{
    TPgConnection &server = connection.server();
    try {
        const TPgResult current = server.Exec("SELECT Revision FROM ServerSchema");
        const int revision = current.Rows() > 0 ? std::atoi(current.Text(0, 0)) : 0;
        if (revision >= TPostgresDialect::SchemaRevision) {
            return;
        }
        if (revision < 1) {
            throw EDatabaseError(QStringLiteral("База данных на сервере создана не этой программой: в ней нет "
                                                "отметки о версии схемы."));
        }
        server.Exec(ServerSchemaUpgrade(revision));
    } catch (const EPgFailure &e) {
        TPostgresDialect::Raise(e.failure(), QStringLiteral("Не удалось обновить схему базы данных на сервере."));
    }
}

namespace {

struct SchemaObject {
    std::string type; // table, index or trigger
    std::string name;
    std::string sql; // the whole statement, without its closing semicolon
};

// One statement at a time, as the engine itself decides where a statement ends (trigger bodies
// hold semicolons of their own).
std::vector<SchemaObject> scriptObjects()
{
    static const QRegularExpression create(QStringLiteral("^CREATE\\s+(TABLE|INDEX|TRIGGER)\\s+(\\w+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    std::vector<SchemaObject> objects;
    std::string statement;
    const QStringList lines = QString::fromUtf8(BaseSchemaScript()).split(u'\n');
    for (const QString &line : lines) {
        if (statement.empty() && (line.trimmed().isEmpty() || line.startsWith(QLatin1String("--")))) {
            continue;
        }
        statement += line.toStdString() + "\n";
        if (!sqlite3_complete(statement.c_str())) {
            continue;
        }
        const QString text = QString::fromStdString(statement).trimmed();
        const auto match = create.match(text);
        if (match.hasMatch()) {
            QString sql = text;
            sql.chop(1); // the semicolon
            objects.push_back(
                {match.captured(1).toLower().toStdString(), match.captured(2).toStdString(), sql.toStdString()});
        }
        statement.clear();
    }
    return objects;
}

QString simplified(const std::string &sql)
{
    QString text = QString::fromStdString(sql);
    text.remove(QRegularExpression(QStringLiteral("--[^\\n]*")));
    return text.simplified();
}

} // namespace

QStringList AddMissingSchemaObjects(SQLite::Database &db)
{
    static const std::vector<SchemaObject> objects = scriptObjects();
    std::vector<std::pair<std::string, std::string>> present; // name, sql
    {
        SQLite::Statement q(db, "SELECT name, sql FROM sqlite_master WHERE sql IS NOT NULL");
        while (q.executeStep()) {
            present.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString());
        }
    }
    // Only a file of ours is completed: another program's file stays as it is and fails where it
    // lacks what a statement needs.
    for (const char *table : {"TarnwickVersion", "Debtors", "Credits", "PaymentSchedule", "PaymentHistory"}) {
        if (std::none_of(present.begin(), present.end(), [&](const auto &p) { return p.first == table; })) {
            return {};
        }
    }
    // Indexes earlier builds made that nothing reads any more; each still cost writes.
    for (const char *retired : {"ScheduleOverdue", "ScheduleActive"}) {
        if (std::any_of(present.begin(), present.end(), [&](const auto &p) { return p.first == retired; })) {
            db.exec(std::string("DROP INDEX ") + retired);
        }
    }
    QStringList made;
    for (const auto &object : objects) {
        const auto found =
            std::find_if(present.begin(), present.end(), [&](const auto &p) { return p.first == object.name; });
        if (found != present.end()) {
            if (object.type == "table" || simplified(found->second) == simplified(object.sql)) {
                continue;
            }
            db.exec("DROP " + object.type + " " + object.name);
        }
        db.exec(object.sql);
        made << QString::fromStdString(object.name);
    }
    return made;
}

} // namespace quorvan
