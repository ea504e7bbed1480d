#include "DBConnector.h"

#include "HistoryManager.h"
#include "IStartUpUserInterface.h"
#include "Connection.h"

#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace quorvan {

TFacadeDBConnection::TFacadeDBConnection(TSQLiteConnection &connection)
    : m_connection(connection), m_fileName(connection.FileName())
{
}

void TFacadeDBConnection::Open()
{
    m_connection.Open(m_fileName);
    // The engine quietly falls back to reading only when the file or its folder is write-protected.
    if (sqlite3_db_readonly(m_connection.db().getHandle(), "main") == 1) {
        m_connection.Close();
        throw Exception(QStringLiteral("Файл базы данных «%1» доступен только для чтения.").arg(m_fileName));
    }
}

void TFacadeDBConnection::Close()
{
    m_connection.Close();
}

TSQLiteDBConnector::TSQLiteDBConnector(IDBConnection *dataBase, IHistoryManagerInterface *history,
                                       IStartUpUserInterface *ui)
    : m_dataBase(dataBase), m_history(history), m_ui(ui)
{
}

bool TSQLiteDBConnector::Connect()
{
    const bool result = OpenDatabaseFile(ConnectionString, m_dataBase);
    if (result && m_history) {
        m_history->Add(m_dataBase->DatabaseFileName());
    }
    return result;
}

bool TSQLiteDBConnector::OpenDatabaseFile(const QString &connectionString, IDBConnection *connection)
{
    if (!connection) {
        return false;
    }
    if (!connectionString.trimmed().isEmpty()) {
        connection->SetDatabaseFileName(connectionString);
    } else {
        connection->Close();
        QString chosen;
        if (m_ui && m_ui->ExecuteConnectionDialog(chosen)) {
            connection->SetDatabaseFileName(chosen);
        }
    }
    return TestConnection(connection);
}

bool TSQLiteDBConnector::TestConnection(IDBConnection *connection)
{
    if (!connection) {
        return false;
    }
    // Whatever was open before belongs to another file now.
    connection->Close();
    const QFileInfo file(connection->DatabaseFileName());
    if (connection->DatabaseFileName().isEmpty() || !file.exists() || !file.isFile()) {
        return false;
    }
    try {
        // Left open on success: the facade's connection does not reopen by itself at the first query.
        connection->Open();
        return true;
    } catch (const std::exception &) {
        connection->Close();
        return false;
    }
}

TSQLiteDBConnector *TSQLiteDBConnectorConfigurator::sqliteConnector(TCustomDBConnector *connector) const
{
    auto *sqlite = dynamic_cast<TSQLiteDBConnector *>(connector);
    if (!sqlite) {
        throw EConnectorNotSuportedException(connector->ClassName(), ClassName());
    }
    return sqlite;
}

void TSQLiteDBConnectorConfigurator::LoadSettings(TCustomDBConnector *connector)
{
    if (!connector) {
        return;
    }
    TSQLiteDBConnector *sqlite = sqliteConnector(connector);
    if (m_visitor) {
        QString value;
        m_visitor->GetConnectionString(value);
        sqlite->ConnectionString = value;
    }
}

void TSQLiteDBConnectorConfigurator::SaveSettings(TCustomDBConnector *connector)
{
    if (!connector) {
        return;
    }
    TSQLiteDBConnector *sqlite = sqliteConnector(connector);
    if (m_visitor && sqlite->DataBase()) {
        m_visitor->SetConnectionString(sqlite->DataBase()->DatabaseFileName());
    }
}

} // namespace quorvan
