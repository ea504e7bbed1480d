#pragma once

#include <QString>
#include <functional>

namespace quorvan {

// Copies a database file into a new server database: the file is checked first, the schema made,
// every table copied with its keys and the values the database keeps, the key and receipt
// counters set after the copied rows, the planner's statistics gathered, and the server database
// checked like a file. progress hears each step with its time. Any failure before the copy is
// committed leaves no half-filled database behind.
void MigrateToServer(const QString &file, const QString &target, const std::function<void(const QString &)> &progress);

// A server database is copied by the server's own dump tool into folder (made when missing):
// "office_2026-12-01_18-00-00.dump", written under a temporary name, read back by pg_restore's
// listing, and only then given its name. Returns the path.
QString BackupServerDatabase(const QString &target, const QString &folder);
// Restores a dump into a new server database (an existing one is never overwritten), then checks
// it.
void RestoreServerDatabase(const QString &dump, const QString &target);

} // namespace quorvan
