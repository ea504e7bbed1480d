// Backups from the main window: the daily copy in the background, a copy now, a restore.

#include "BackupDesk.h"

#include "DataAccessFacade.h"
#include "SystemController.h"

#include <QDir>
#include <exception>

namespace quorvan {

void TBackupDesk::MakeDailyBackupIfDue()
{
    if (m_dailyBackup.IsRunning()) {
        return;
    }
    const QString file = m_facade.Connection.FileName();
    const QString folder =
        TBackupService(m_facade.Connection, m_backupKeep, m_actor).DailyBackupFolderIfDue(Clock::Moment());
    if (folder.isEmpty()) {
        return;
    }
    if (m_dialogs) {
        m_dialogs->ShowStatus(QStringLiteral("Создаётся ежедневная резервная копия…"));
    }
    m_dailyBackup.Start(file, folder, m_backupKeep, [this](const TBackgroundBackup::TOutcome &outcome) {
        if (!m_dialogs) {
            return;
        }
        m_dialogs->ShowStatus(
            outcome.Failure.isEmpty()
                ? QStringLiteral("Ежедневная резервная копия создана: %1").arg(QDir::toNativeSeparators(outcome.Path))
                : QStringLiteral("Резервная копия не создана: %1").arg(outcome.Failure));
    });
}

void TBackupDesk::MakeBackup()
{
    TSystemController::TOperationGuard busy(m_main);
    TBackupService backups(m_facade.Connection, m_backupKeep, m_actor);
    const QString file = backups.BackedUpFile(); // refused before any window opens
    QString folder = TBackupManager::DefaultFolder(file);
    if (m_dialogs && !m_dialogs->AskBackupFolder(folder)) {
        return;
    }
    QString path;
    if (m_dialogs) {
        m_dialogs->RunWithProgress(
            QStringLiteral("Создание резервной копии"),
            [&](const std::function<bool(qint64, qint64)> &progress) { path = backups.MakeBackup(folder, progress); });
        m_dialogs->ShowDone(QStringLiteral("Резервная копия создана:\r\n%1").arg(QDir::toNativeSeparators(path)),
                            QStringLiteral("Резервная копия"));
    } else {
        path = backups.MakeBackup(folder);
    }
}

void TBackupDesk::RestoreFromBackup()
{
    if (!m_dialogs) {
        return;
    }
    TSystemController::TOperationGuard busy(m_main);
    TBackupService backups(m_facade.Connection, m_backupKeep, m_actor);
    const QString file = backups.BackedUpFile();
    backups.RequireRestore();
    // The daily copy reads the file this replaces.
    m_dailyBackup.Wait();
    const QList<TBackupInfo> copies = backups.ListBackups();
    QString chosen;
    if (!m_dialogs->SelectBackup(copies, chosen)) {
        return;
    }
    if (!m_dialogs->ConfirmDeletion(QStringLiteral("Все изменения после создания выбранной копии будут потеряны!"))) {
        return;
    }
    // The file is replaced under its name: no statement of ours may keep it open meanwhile.
    m_facade.Connection.Close();
    QString kept;
    std::exception_ptr failure;
    try {
        m_dialogs->RunBusy(QStringLiteral("Восстановление из резервной копии"),
                           [&] { kept = TBackupService::Restore(chosen, file); });
    } catch (...) {
        failure = std::current_exception();
    }
    // Whether the file was replaced or left as it was, work goes on with it.
    m_main.ReopenDataBase(file);
    if (failure) {
        std::rethrow_exception(failure);
    }
    TBackupService(m_facade.Connection, m_backupKeep, m_actor).RecordRestore(chosen);
    m_dialogs->ShowDone(QStringLiteral("База данных восстановлена из резервной копии.\r\nПрежнее состояние "
                                       "сохранено в копии %1")
                            .arg(QDir::toNativeSeparators(kept)),
                        QStringLiteral("Восстановление"));
}

} // namespace quorvan
