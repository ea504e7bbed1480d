#pragma once

#include <QString>

namespace quorvan {

// Creates a new database file from the script; refuses to touch an existing file. A server's
// connection text makes a new server database the same way; an existing one that is not empty is
// refused too.
void CreateEmptyDatabase(const QString &fileName);
// A server database with the file's code page and order but no tables (a restore fills it); false
// when it was there already, empty. Refuses one that is not empty.
bool CreateBareServerDatabase(const QString &target);
void DropServerDatabase(const QString &target);

} // namespace quorvan
