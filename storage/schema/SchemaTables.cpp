/*
 * Describes the office's tables by building the full file schema in an in-memory SQLite database
 * and reading its catalog back. The result is computed on the first call and shared by later ones,
 * so a new schema step shows up here without a list to edit.
 */
#include "SchemaTables.h"

#include "SchemaUpgrade.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quorvan {

// Columns and Types run in parallel, so index i means the same column in both. The exact
// comparison works because types are read through upper().
QStringList TSchemaTable::MoneyColumns() const
{
    QStringList money;
    for (int i = 0; i < Columns.size(); ++i) {
        if (Types[i] == QLatin1String("CURRENCY")) {
            money << Columns[i];
        }
    }
    return money;
}

const std::vector<TSchemaTable> &SchemaTables()
{
    static const std::vector<TSchemaTable> tables = [] {
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec(NewFileSchema());
        std::vector<TSchemaTable> found;
        // The rowid order of sqlite_master is the order of creation. SQLite's internal tables are
        // left out along with the step record.
        SQLite::Statement list(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                   "AND name <> 'SchemaState' ORDER BY rowid");
        while (list.executeStep()) {
            TSchemaTable table;
            table.Name = QString::fromStdString(list.getColumn(0).getString());
            SQLite::Statement info(db, "SELECT name, upper(type), pk FROM pragma_table_info(?) ORDER BY cid");
            info.bind(1, table.Name.toStdString());
            int keys = 0;
            QString key;
            while (info.executeStep()) {
                table.Columns << QString::fromStdString(info.getColumn(0).getString());
                table.Types << QString::fromStdString(info.getColumn(1).getString());
                if (info.getColumn(2).getInt() > 0) {
                    ++keys;
                    if (table.Types.last() == QLatin1String("INTEGER")) {
                        key = table.Columns.last();
                    }
                }
            }
            // A key over two columns gives keys = 2 and leaves Key empty, even if one is INTEGER.
            // A single TEXT key also leaves it empty, since key was never set.
            if (keys == 1) {
                table.Key = key;
            }
            found.push_back(table);
        }
        return found;
    }();
    return tables;
}

QStringList SchemaTableNames()
{
    QStringList names;
    for (const TSchemaTable &table : SchemaTables()) {
        names << table.Name;
    }
    return names;
}

} // namespace quorvan
