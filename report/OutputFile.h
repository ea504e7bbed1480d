#pragma once

#include <QByteArray>
#include <QString>

namespace report {

// Where a document (a PDF) is written. A file name typed by hand easily names the office's own
// database, a device or a pipe; none of them is ever overwritten or written into.
class TOutputFile {
public:
    // Why nothing may be written at path: a folder, pipe or device, or a file an SQLite database
    // keeps its data in (the database itself, its write-ahead log, shared memory or journal).
    // Empty when the path names a plain file or nothing yet.
    static QString Problem(const QString &path);
    // Whether the file at path holds the data of an SQLite database.
    static bool IsDatabaseFile(const QString &path);
    // Writes bytes whole under path: beside it first, then renamed over it, every write and the
    // final close checked. Throws EReportError with the reason; a failure leaves path as it was.
    static void Write(const QString &path, const QByteArray &bytes);
};

} // namespace report
