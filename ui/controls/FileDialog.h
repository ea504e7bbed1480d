#pragma once

#include <QString>

class QWidget;

namespace quorvan {

// The file choosers of the program. setNextFileName answers the next call without a window
// (an empty name plays Cancel), so tests can drive them.
class FileDialog {
public:
    static QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &initial,
                                   const QString &filter);
    static QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &initial,
                                   const QString &filter);
    // A folder, answered like the file choosers by setNextFileName.
    static QString GetExistingDirectory(QWidget *parent, const QString &caption, const QString &initial);
    static void setNextFileName(const QString &fileName);
    // The initial file name the last answered call was given.
    static QString lastInitialFileName();

private:
    static bool takeNext(const QString &initial, QString &answer);
};

// "Описание|*.a;*.b|Другое|*.*" as the platform's file dialogs spell their filters, turned into
// Qt's "Описание (*.a *.b);;Другое (*)".
QString ConvertFileFilter(const QString &filter);

} // namespace quorvan
