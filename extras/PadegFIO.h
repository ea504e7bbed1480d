#pragma once

#include <QLibrary>
#include <QString>

namespace quorvan {

// The program's side of the declension library: loads it by file name on first use, binds each
// export by name on every call and turns the library's result codes into exceptions.
// Used from the user-interface thread only.
class PadegFIO {
public:
    // The library's file name as the program looks for it: first beside the program file (where
    // Windows finds PADEG.DLL first), then by the system's ordinary library search.
    static QString defaultLibraryName();

    explicit PadegFIO(QString libraryFileName = defaultLibraryName());
    ~PadegFIO();
    PadegFIO(const PadegFIO &) = delete;
    PadegFIO &operator=(const PadegFIO &) = delete;

    // 1 for a masculine name; any other value means feminine to the callers.
    // Throws EAbort when the library cannot be loaded, Exception when the export is missing.
    int GetSex(const QString &name);

    // The full name "Surname Name Patronymic" in the case (1 nominative .. 6 prepositional);
    // empty for an empty name. Throws as GetSex does and Exception for a failed declension.
    QString GetFIOPadegFSAS(const QString &fullName, int grammaticalCase);

    int lastResultCode() const { return m_lastResultCode; }
    bool isLoaded() const { return m_library.isLoaded(); }

private:
    QFunctionPointer bind(const char *exportName);

    QLibrary m_library;
    int m_lastResultCode = 0;
};

} // namespace quorvan
