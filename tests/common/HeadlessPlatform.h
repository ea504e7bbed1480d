#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace quorvan::test {

// Called before the application object: the tests draw on Qt's offscreen platform unless told
// otherwise. Test discovery runs the binary without the test's environment, and wine passes no QT_
// variables at all, so the executable sets it itself. On Windows the offscreen platform reads
// fonts from one folder only (none by default); it is given the system's, as the real platform
// sees them.
inline void UseHeadlessPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
#ifdef Q_OS_WIN
    const QString windows = qEnvironmentVariable("WINDIR");
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR") && !windows.isEmpty()) {
        qputenv("QT_QPA_FONTDIR", QFile::encodeName(QDir(windows).filePath(QStringLiteral("Fonts"))));
    }
#endif
}

} // namespace quorvan::test
