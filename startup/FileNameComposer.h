#pragma once

#include <QString>

namespace quorvan {

// Decides where a per-user file lives. The start-up controller owns the program's composer and
// lends it to the settings manager.
class TCustomFileNameComposer {
public:
    virtual ~TCustomFileNameComposer() = default;
    QString JustFileName;

    // The folder with a trailing slash.
    virtual QString GetFolder() const = 0;
    QString GetFileName() const;
};

class TFileNameComposer : public TCustomFileNameComposer {
public:
    QString CompanyName;
    QString ProductName;
    QString Version;

    QString GetFolder() const override;
    virtual QString GetBaseFolder() const = 0;
};

// APPDATA when it is set. Elsewhere the per-user configuration folder stands in for it: the
// program's own folder is often not writable outside Windows.
class TApplicationDataFileNameComposer : public TFileNameComposer {
public:
    QString GetBaseFolder() const override;
};

// Appends a slash unless the text already ends in one; the empty text stays empty.
QString IncludeTrailingPathDelimiter(const QString &folder);

} // namespace quorvan
