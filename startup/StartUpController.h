#pragma once

// Connecting the program to its database.
//
//   // once, before the first call (ui/StartUpUserInterface supplies the real message boxes and dialog):
//   StartUpController().SetUserInterface(&userInterface);
//   StartUpController().SetHistoryMenuRebuilder([this](const QStringList &list) { RebuildHistoryMenu(list); });
//
//   // at the main window's first show; false means the user gave up and the program ends:
//   if (!StartUpController().ConnectToDataBase(cmStart, QString())) ...
//   // the menu command (empty name: the connection dialog) and a recent-databases item:
//   StartUpController().ConnectToDataBase(cmFile, fileName);   // always true; a failure keeps the old file
//   HistoryManager().SaveToFile(SettingsManager().GetSettingsFolder() + QStringLiteral("DBHistory.txt"));
//
// At exit: FreeStartUpController() before FreeSettingsManager() (which writes "Settings.ini"),
// FreeHistoryManager() and FreeDataAccessFacade().

#include "DBConnector.h"
#include "FileNameComposer.h"
#include "DBVersion.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace quorvan {

class IHistoryManagerInterface;
class ISimpleSettingsManager;
class IStartUpUserInterface;

enum TConnectMode { cmStart = 0, cmAsk = 1, cmFile = 2 };

class TCustomStartupController {
public:
    virtual ~TCustomStartupController() = default;
    virtual void ShowConnectionError(const Exception &e) = 0;
    virtual bool AcceptConnection() = 0;
    virtual bool AskReconnectAfterError() = 0;
    virtual bool AskReconnectAfterVersionMismatch(const IDBVersionPtr &required, const IDBVersionPtr &found) = 0;
};

// The questions and messages of a connection attempt.
class TSimpleStartupController : public TCustomStartupController {
public:
    void ShowConnectionError(const Exception &e) override;
    bool AskReconnectAfterError() override;
    bool AskReconnectAfterVersionMismatch(const IDBVersionPtr &required, const IDBVersionPtr &found) override;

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
};

bool TryConnect(TCustomStartupController *controller, TConnectMode mode, TCustomDBConnector *connector,
                TCustomDBConnectorConfigurator *configurator, IDBVersionCheckInterface *versionChecker,
                const IDBVersionPtr &requiredVersion);

class TStartUpController : public TCustomSQLiteStartupController {
public:
    TStartUpController();
    ~TStartUpController() override;

    bool AcceptConnection() override { return true; }
    void BindHistoryToMainWindow();
    // True when connected. In cmFile a failure restores the previous database and also gives true.
    bool ConnectToDataBase(TConnectMode mode, const QString &fileName);

    // The main window's RebuildHistoryMenu; installed as the history's OnChange before every attempt.
    void SetHistoryMenuRebuilder(std::function<void(const QStringList &)> rebuilder);
    // The facade connection's file as the connector last set it.
    QString CurrentFileName() const;

protected:
    std::unique_ptr<TCustomFileNameComposer> CreateFileNameComposer() override;

private:
    std::function<void(const QStringList &)> m_rebuildHistoryMenu;
    std::unique_ptr<TFacadeDBConnection> m_connection;
};

TStartUpController &StartUpController();
void FreeStartUpController();

} // namespace quorvan
