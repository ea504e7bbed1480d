#pragma once

#include <QString>

namespace quorvan {

// Makes a new empty database file under the name the user chose for it, with the program's
// extension added when the name has none, and returns the name it made. An existing file is never
// touched: the refusal, like any failure, comes as an Exception with its Russian reason.
QString CreateDatabaseFile(const QString &chosen);

} // namespace quorvan
