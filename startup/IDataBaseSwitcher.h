#pragma once

#include <QString>

namespace quorvan {

// Switching the open database on the user's request. The controller asks, the start-up side
// connects: a file name travels controller → switcher → connector → facade, never back.
class IDataBaseSwitcher {
public:
    virtual ~IDataBaseSwitcher() = default;
    // Connects to FileName (empty: ask the user); a failure keeps the previous database.
    virtual void ConnectToFile(const QString &fileName) = 0;
    // Throws quorvan::Exception for an index outside the recent-databases list.
    virtual QString HistoryItem(int index) const = 0;
    virtual void SaveHistory() = 0;
};

} // namespace quorvan
