#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

namespace quorvan::test {

// Makes an entry at path that is not a regular file, which the programs must refuse: a named pipe
// where the system has them. Windows has no pipes in the file system, so there a folder of that
// name stands in; the programs refuse both with the same message. Returns 0 on success, as mkfifo.
inline int MakeNamedPipe(const QString &path)
{
#ifdef Q_OS_WIN
    return QDir().mkdir(path) ? 0 : -1;
#else
    return mkfifo(QFile::encodeName(path).constData(), 0600);
#endif
}

// How the settings tests name what they find at such a path afterwards.
#ifdef Q_OS_WIN
constexpr const char kNamedPipeState[] = "<folder>";
#else
constexpr const char kNamedPipeState[] = "<pipe>";
#endif

} // namespace quorvan::test
