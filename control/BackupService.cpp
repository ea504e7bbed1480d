#include "BackupService.h"

#include "AuditLog.h"
#include "Connection.h"
#include "DataAccessFacade.h"
#include "Exceptions.h"
#include "StorageErrors.h"

#include <QFileInfo>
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

QString TBackupService::DailyBackupFolderIfDue(const QDateTime &now) const
{
    const QString file = m_connection.FileName();
    if (file.isEmpty() || m_connection.IsServer()) {
        return QString();
    }
    const QString folder = TBackupManager::DefaultFolder(file);
    return TBackupManager::IsDailyBackupDue(folder, file, now) ? folder : QString();
}

QString TBackupService::MakeCopy(const QString &file, const QString &folder, int keep,
                                 const TBackupManager::TCopyProgress &progress, const QDateTime &when)
{
    const QString path = TBackupManager::MakeCopy(file, folder, progress, when);
    TBackupManager::PruneBackups(folder, file, keep);
    return path;
}

QString TBackupService::MakeDailyBackupIfDue(const QDateTime &now)
{
    try {
        const QString folder = DailyBackupFolderIfDue(now);
        if (folder.isEmpty()) {
            return QString();
        }
        MakeCopy(m_connection.FileName(), folder, m_keep);
    } catch (const Exception &e) {
        return e.message().section(QStringLiteral("\r\n"), 0, 0);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

QString TBackupService::MakeBackup(const QString &folder, const TBackupManager::TCopyProgress &progress)
{
    const QString file = BackedUpFile();
    const QString defaultFolder = TBackupManager::DefaultFolder(file);
    const QString path =
        folder.isEmpty() || QFileInfo(folder).absoluteFilePath() == QFileInfo(defaultFolder).absoluteFilePath()
            ? MakeCopy(file, defaultFolder, m_keep, progress)
            : TBackupManager::MakeCopy(file, folder, progress);
    RecordBackup(path);
    return path;
}

void TBackupService::RecordBackup(const QString &path)
{
    // The copy changes nothing in the database: its entry follows it, once it is made.
    RunRetrying(m_connection, [&] {
        TTransaction transaction(m_connection);
        TAuditLog(m_connection, m_actor)
            .Record(AuditOp::BackupMade, QStringLiteral("База данных"), QString(), -1, QString(),
                    QStringLiteral("Копия: %1").arg(path));
        transaction.commit();
    });
}

void TBackupService::RequireRestore()
{
    TAccess::Require(m_connection, m_actor, TRight::RestoreCopy);
}

void TBackupService::RecordRestore(const QString &copy)
{
    RunRetrying(m_connection, [&] {
        TTransaction transaction(m_connection);
        TAuditLog(m_connection, m_actor)
            .Record(AuditOp::CopyRestored, QStringLiteral("База данных"), QString(), -1, QString(),
                    QStringLiteral("Из копии: %1").arg(copy));
        transaction.commit();
    });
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

TBackgroundBackup::~TBackgroundBackup()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool TBackgroundBackup::Start(const QString &file, const QString &folder, int keep, TDone done)
{
    if (IsRunning()) {
        return false;
    }
    m_stop = false;
    m_done = std::move(done);
    m_outcome = TOutcome();
    const int run = ++m_run;
    // The moment that names the copy is read here: the program's clock belongs to this thread (a
    // test moves it while the copy runs).
    const QDateTime when = Clock::Moment();
    m_thread = std::thread([this, file, folder, keep, run, when] {
        TOutcome outcome;
        try {
            outcome.Path = TBackupService::MakeCopy(
                file, folder, keep,
                [this](qint64 done, qint64 total) {
                    if (Observer) {
                        Observer(done, total);
                    }
                    return !m_stop.load();
                },
                when);
        } catch (const EAbort &) {
            outcome.Failure = QStringLiteral("создание копии остановлено.");
        } catch (const Exception &e) {
            outcome.Failure = e.message().section(QStringLiteral("\r\n"), 0, 0);
        } catch (const std::exception &e) {
            outcome.Failure = QString::fromUtf8(e.what());
        }
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_outcome = outcome;
        }
        // A run already waited for (and perhaps followed by another) is not finished twice.
        QMetaObject::invokeMethod(
            this,
            [this, run] {
                if (run == m_run) {
                    finish();
                }
            },
            Qt::QueuedConnection);
    });
    return true;
}

void TBackgroundBackup::Wait()
{
    finish();
}

void TBackgroundBackup::finish()
{
    if (m_thread.joinable()) {
        m_thread.join();
    }
    TDone done = std::move(m_done);
    m_done = nullptr;
    if (done) {
        TOutcome outcome;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            outcome = m_outcome;
        }
        done(outcome);
    }
}

} // namespace quorvan
