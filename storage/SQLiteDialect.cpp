#include "SQLiteDialect.h"

#include "FieldValue.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quorvan {

QString TSQLiteDialect::DateText(bool dateOnly, TDateTime date)
{
    return DateTimeToStoredText(dateOnly ? DateOf(date) : date);
}

void TSQLiteDialect::TuneConnection(SQLite::Database &db)
{
    db.exec("PRAGMA cache_size = -65536");
}

void TSQLiteDialect::TuneBulkLoad(SQLite::Database &db)
{
    db.exec("PRAGMA synchronous = OFF");
    db.exec("PRAGMA cache_size = -200000");
}

void TSQLiteDialect::RefreshStatistics(SQLite::Database &db)
{
    db.exec("ANALYZE");
}

QStringList TSQLiteDialect::IntegrityProblems(SQLite::Database &db)
{
    QStringList problems;
    SQLite::Statement integrity(db, "PRAGMA integrity_check");
    while (integrity.executeStep()) {
        const std::string line = integrity.getColumn(0).getString();
        if (line != "ok") {
            problems << QString::fromStdString(line);
        }
    }
    return problems;
}

} // namespace quorvan
