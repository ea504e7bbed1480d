#include "BackupService.h"

#include "Connection.h"
#include "Exceptions.h"
#include "StorageErrors.h"

#include <exception>

namespace quorvan {

QString TBackupService::BackedUpFile() const
{
    const QString file = m_connection.FileName();
    if (file.isEmpty()) {
        throw EDatabaseError(QStringLiteral("База данных не подключена."));
    }
    if (m_connection.IsServer()) {
        throw EDatabaseError(TBackupManager::ServerBackupMessage());
    }
    return file;
}

QString TBackupService::MakeDailyBackupIfDue(const QDateTime &now)
{
    const QString file = m_connection.FileName();
    if (file.isEmpty() || m_connection.IsServer()) {
        return QString();
    }
    try {
        const QString folder = TBackupManager::DefaultFolder(file);
        if (!TBackupManager::IsDailyBackupDue(folder, file, now)) {
            return QString();
        }
        TBackupManager::MakeBackup(m_connection.db(), file, folder);
        TBackupManager::PruneBackups(folder, file, m_keep);
    } catch (const Exception &e) {
        return e.message().section(QStringLiteral("\r\n"), 0, 0);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QString TBackupService::MakeBackup()
{
    const QString file = BackedUpFile();
    const QString folder = TBackupManager::DefaultFolder(file);
    const QString path = TBackupManager::MakeBackup(m_connection.db(), file, folder);
    TBackupManager::PruneBackups(folder, file, m_keep);
    return path;
}

QList<TBackupInfo> TBackupService::ListBackups() const
{
    const QString file = BackedUpFile();
    return TBackupManager::ListBackups(TBackupManager::DefaultFolder(file), file);
}

QString TBackupService::Restore(const QString &chosen, const QString &file)
{
    return TBackupManager::RestoreBackup(chosen, file);
}

} // namespace quorvan
