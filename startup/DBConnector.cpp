#include "DBConnector.h"

#include "HistoryManager.h"
#include "IStartUpUserInterface.h"
#include "Connection.h"
#include "RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

namespace quorvan {

TFacadeDBConnection::TFacadeDBConnection(TConnection &connection)
    : m_connection(connection), m_fileName(connection.FileName())
{
}

void TFacadeDBConnection::Open()
{
    m_connection.Open(m_fileName);
    // The engine quietly falls back to reading only when the file or its folder is write-protected.
    if (sqlite3_db_readonly(m_connection.db().getHandle(), "main") == 1) {
        m_connection.Close();
        throw Exception(QStringLiteral("Файл базы данных «%1» доступен только для чтения, а программа записывает в "
                                       "него каждый платёж.\r\nПроверьте права на файл и его папку (и атрибут «Только "
                                       "чтение»).")
                            .arg(QDir::toNativeSeparators(m_fileName)));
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
    m_refusal.clear();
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
    return TestConnection(connection, &m_refusal);
}

bool TSQLiteDBConnector::TestConnection(IDBConnection *connection, QString *refusal)
{
    if (!connection) {
        return false;
    }
    // Whatever was open before belongs to another file now.
    connection->Close();
    const QString fileName = connection->DatabaseFileName();
    if (fileName.isEmpty() || !QFileInfo::exists(fileName)) {
        return false;
    }
    // A pipe or a device would block the engine's first read, a folder is no database at all.
    const QString notRegular = NotRegularFileProblem(fileName);
    if (!notRegular.isEmpty()) {
        if (refusal) {
            *refusal = notRegular;
        }
        return false;
    }
    try {
        // Left open on success: the facade's connection does not reopen by itself at the first query.
        connection->Open();
        return true;
    } catch (const Exception &e) {
        connection->Close();
        if (refusal) {
            *refusal = e.message();
        }
        return false;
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
