#pragma once

#include <QString>

class QFileDevice;

namespace quorvan {

// Empty when the path names a regular file (or nothing at all); otherwise the user's message.
// Reading a named pipe blocks until someone writes into it, and a device or a folder is no file of
// ours, so databases, settings and the recent-databases list are opened only when this is empty.
QString NotRegularFileProblem(const QString &path);

// Empty when the system can take the path; otherwise the user's message. A path longer than the
// system allows reads as "no such file", which would leave the user without a reason.
QString PathTooLongProblem(const QString &path);

// The same for a database file, and also against the engine's own limit: it takes a shorter whole
// path than the system does (its longest name, less the room for the name of its journal), and
// answers "cannot open" past it.
QString DatabasePathTooLongProblem(const QString &path);

// Why a file could not be opened, read or written, in Russian and ending in a full stop, then the
// system's own words (English on most systems) after "Подробности:" on a line of their own, for
// whoever helps the office. Follows "Не удалось … файл «…»: ".
QString FileFailureReason(const QFileDevice &file);

} // namespace quorvan
