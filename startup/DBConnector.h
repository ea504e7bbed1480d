#pragma once

#include "ConnectionTarget.h"
#include "Exceptions.h"

#include <QString>

namespace quorvan {

class IHistoryManagerInterface;
class IStartUpUserInterface;
class TConnection;

// The database connection as the connector sees it: a file name that can be set without opening,
// and an open/close test.
class IDBConnection {
public:
    virtual ~IDBConnection() = default;
    virtual QString DatabaseFileName() const = 0;
    virtual void SetDatabaseFileName(const QString &fileName) = 0;
    // Throws quorvan::Exception when the file cannot be opened for reading and writing.
    virtual void Open() = 0;
    virtual void Close() = 0;
    // For a server: the password that travels beside the connection text; kept in memory only.
    virtual void SetPassword(const QString &password) { (void)password; }
};

// The facade's connection. It forgets its file when closed, so the chosen name is kept here.
class TFacadeDBConnection : public IDBConnection {
public:
    explicit TFacadeDBConnection(TConnection &connection);
    QString DatabaseFileName() const override { return m_fileName; }
    void SetDatabaseFileName(const QString &fileName) override { m_fileName = fileName; }
    // A file the engine can only read is refused: the program writes on every payment.
    void Open() override;
    void Close() override;
    void SetPassword(const QString &password) override { m_password = password; }

private:
    TConnection &m_connection;
    QString m_fileName;
    QString m_password;
};

// Moves the stored database path in and out of the settings.
class IStartupSettingsVisitor {
public:
    virtual ~IStartupSettingsVisitor() = default;
    virtual void GetConnectionString(QString &value) = 0;
    virtual void SetConnectionString(const QString &value) = 0;
};

class TCustomDBConnector {
public:
    virtual ~TCustomDBConnector() = default;
    virtual void Reset() = 0;
    virtual bool Connect() = 0;
    virtual QString ClassName() const = 0;
    // After a failed Connect: why an existing file was refused, for the user; empty when the file
    // simply is not there.
    virtual QString RefusalReason() const { return QString(); }
};

// Connects to what the connection text names: a database file, or a database on a server
// ("postgresql://user@host:port/db?…"). The password is never part of the text that is stored or
// listed: peer, GSSAPI or certificate sign-in and libpq's password file come first, otherwise the
// user is asked.
class TSQLiteDBConnector : public TCustomDBConnector {
public:
    TSQLiteDBConnector(IDBConnection *dataBase, IHistoryManagerInterface *history, IStartUpUserInterface *ui);

    void Reset() override { ConnectionString.clear(); }
    // Uses the connection string when it is not blank, otherwise asks with the connection dialog;
    // then tests the database. One that passes goes into the recent-databases list.
    bool Connect() override;
    QString ClassName() const override { return QStringLiteral("TSQLiteDBConnector"); }
    QString RefusalReason() const override { return m_refusal; }

    IDBConnection *DataBase() const { return m_dataBase; }
    QString ConnectionString;

    // Opens what the connection names and leaves it open. A missing file fails quietly; a database
    // that is there but cannot serve (read-only, not a regular file, refused by the server) fails
    // with the reason in refusal. A server that wants a password asks for it through ui; a
    // password the user asked to remember goes into libpq's password file.
    static bool TestConnection(IDBConnection *connection, QString *refusal = nullptr);
    static bool TestConnection(IDBConnection *connection, IStartUpUserInterface *ui, QString password, bool remember,
                               QString *refusal);

private:
    IDBConnection *m_dataBase;
    IHistoryManagerInterface *m_history;
    IStartUpUserInterface *m_ui;
    QString m_refusal;
};

class EConnectorNotSuportedException : public Exception {
public:
    EConnectorNotSuportedException(const QString &connectorClass, const QString &configuratorClass)
        : Exception(QStringLiteral("Data base connector «%1» is not supperted by configurator «%2».")
                        .arg(connectorClass, configuratorClass))
    {
    }
};

class TCustomDBConnectorConfigurator {
public:
    explicit TCustomDBConnectorConfigurator(IStartupSettingsVisitor *visitor) : m_visitor(visitor) {}
    virtual ~TCustomDBConnectorConfigurator() = default;
    virtual void LoadSettings(TCustomDBConnector *connector) = 0;
    virtual void SaveSettings(TCustomDBConnector *connector) = 0;
    virtual QString ClassName() const = 0;

protected:
    IStartupSettingsVisitor *m_visitor;
};

class TSQLiteDBConnectorConfigurator : public TCustomDBConnectorConfigurator {
public:
    using TCustomDBConnectorConfigurator::TCustomDBConnectorConfigurator;
    void LoadSettings(TCustomDBConnector *connector) override;
    void SaveSettings(TCustomDBConnector *connector) override;
    QString ClassName() const override { return QStringLiteral("TSQLiteDBConnectorConfigurator"); }

private:
    TSQLiteDBConnector *sqliteConnector(TCustomDBConnector *connector) const;
};

} // namespace quorvan
