#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace quorvan {

// A table of the schema as a file has it: its columns with their declared types, in order.
struct TSchemaTable {
    QString Name;
    QStringList Columns;
    QStringList Types; // as declared on a file, upper case: INTEGER, CURRENCY, DATETIME, TEXT…
    // The column of an integer key, empty when the table has none.
    QString Key;

    QStringList MoneyColumns() const;
};

// Every table of the office, in the order the steps make them (a table's rows can be copied after
// those it names): read once from a database made of the steps themselves, so the list can never
// lack a table a step makes. The schema's own step record is not among them.
const std::vector<TSchemaTable> &SchemaTables();
QStringList SchemaTableNames();

} // namespace quorvan
