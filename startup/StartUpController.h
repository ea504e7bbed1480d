#pragma once

// Connecting the program to its database: at start (cmStart: the stored file, or ask), on the menu
// command (cmFile with an empty name: the connection dialog) and from the recent-databases list.
// The questions come through IStartUpUserInterface; the recent-databases list reports its changes
// by its own signal. Owned by the application object, which frees it before the settings manager
// (the settings file name comes from this controller's composer).

#include "DBConnector.h"
#include "DBVersion.h"
#include "FileNameComposer.h"
#include "IDataBaseSwitcher.h"

#include <QStringList>
#include <memory>

namespace quorvan {

class IHistoryManagerInterface;
class ISimpleSettingsManager;
class IStartUpUserInterface;
class TDataAccessFacade;
class THistoryManager;
class TSimpleSettingsManager;

enum TConnectMode { cmStart = 0, cmAsk = 1, cmFile = 2 };

class TCustomStartupController {
public:
    virtual ~TCustomStartupController() = default;
    virtual void ShowConnectionError(const Exception &e) = 0;
    virtual bool AcceptConnection() = 0;
    virtual bool AskReconnectAfterError() = 0;
    virtual bool AskReconnectAfterVersionMismatch(const IDBVersionPtr &required, const IDBVersionPtr &found) = 0;
    // Another workstation or program is writing the file; true when the user wants to try again.
    virtual bool AskRetryWhenBusy() = 0;
    // Why the file was refused before any question (read-only, not a regular file).
    virtual void ShowRefusal(const QString &reason) = 0;
};

// The questions and messages of a connection attempt.
class TSimpleStartupController : public TCustomStartupController {
public:
    void ShowConnectionError(const Exception &e) override;
    bool AskReconnectAfterError() override;
    bool AskReconnectAfterVersionMismatch(const IDBVersionPtr &required, const IDBVersionPtr &found) override;
    bool AskRetryWhenBusy() override;
    void ShowRefusal(const QString &reason) override;

    static QString DescribeVersion(const IDBVersionPtr &version);
    static QString VersionPartToText(int number);

    void SetUserInterface(IStartUpUserInterface *ui) { m_ui = ui; }
    IStartUpUserInterface *UserInterface() const { return m_ui; }

private:
    IStartUpUserInterface *m_ui = nullptr;
};

// One attempt: the connector, the configurator and the settings key.
class TCustomSQLiteStartupController : public TSimpleStartupController, public IStartupSettingsVisitor {
public:
    ~TCustomSQLiteStartupController() override;

    void GetConnectionString(QString &value) override;
    void SetConnectionString(const QString &value) override;

    // Any of the last four may be null; that step is then skipped.
    bool Connect(TConnectMode mode, IDBConnection *dataBase, IDBVersionCheckInterface *versionChecker,
                 const IDBVersionPtr &requiredVersion, ISimpleSettingsManager *settings,
                 IHistoryManagerInterface *history);

    TCustomFileNameComposer *FileNameComposer() const { return m_composer.get(); }

protected:
    virtual std::unique_ptr<TCustomFileNameComposer> CreateFileNameComposer() = 0;
    // Derived constructors call this: a virtual factory cannot run from the base constructor.
    void InitFileNameComposer() { m_composer = CreateFileNameComposer(); }

private:
    std::unique_ptr<TCustomFileNameComposer> m_composer;
    ISimpleSettingsManager *m_settings = nullptr;
    bool m_settingsProblemShown = false;
};

bool TryConnect(TCustomStartupController *controller, TConnectMode mode, TCustomDBConnector *connector,
                TCustomDBConnectorConfigurator *configurator, IDBVersionCheckInterface *versionChecker,
                const IDBVersionPtr &requiredVersion);

class TStartUpController : public TCustomSQLiteStartupController, public IDataBaseSwitcher {
public:
    TStartUpController(TDataAccessFacade &facade, TSimpleSettingsManager &settings, THistoryManager &history);
    ~TStartUpController() override;

    bool AcceptConnection() override { return true; }
    // True when connected. In cmFile a failure restores the previous database and also gives true.
    bool ConnectToDataBase(TConnectMode mode, const QString &fileName);

    // IDataBaseSwitcher
    void ConnectToFile(const QString &fileName) override;
    QString HistoryItem(int index) const override;
    void SaveHistory() override;
    // Reads the recent-databases file of the per-user folder (once the window is up).
    void LoadHistory();
    QString HistoryFileName() const { return m_historyFileName; }

protected:
    std::unique_ptr<TCustomFileNameComposer> CreateFileNameComposer() override;

private:
    TDataAccessFacade &m_facade;
    TSimpleSettingsManager &m_settings;
    THistoryManager &m_history;
    QString m_historyFileName;
    std::unique_ptr<TFacadeDBConnection> m_connection;
};

} // namespace quorvan
