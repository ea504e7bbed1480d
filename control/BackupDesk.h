#pragma once

#include "BackupService.h"
#include "Desk.h"

namespace quorvan {

// Backups of the open file in the "Backups" folder beside it. The daily copy follows the daily
// delay indexing; it never stops work, a failure is told in the status bar.
class TBackupDesk : public TDesk {
public:
    explicit TBackupDesk(TSystemController &main) : TDesk(main) {}

    void SetBackupKeep(int keep) { m_backupKeep = keep; }
    // The daily copy is made in the background through a connection of its own, told in the
    // status bar when it starts and when it is done; the window stays usable meanwhile.
    void MakeDailyBackupIfDue();
    TBackgroundBackup &DailyBackup() { return m_dailyBackup; }
    // A copy now, into the folder the user picks, with a progress bar.
    void MakeBackup();
    // From the copies beside the database or a copy file opened from any folder.
    void RestoreFromBackup();

private:
    int m_backupKeep = TBackupManager::DefaultKeep;
    TBackgroundBackup m_dailyBackup;
};

} // namespace quorvan
