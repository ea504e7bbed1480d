#include "DBConnector.h"

#include "HistoryManager.h"
#include "IStartUpUserInterface.h"
#include "Connection.h"
#include "PgClient.h"
#include "PostgresDialect.h"
#include "RegularFile.h"
#include "StorageErrors.h"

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
    m_connection.Open(m_fileName, m_password);
    if (m_connection.IsServer()) {
        return;
    }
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
        QString password;
        bool remember = false;
        if (m_ui && m_ui->ExecuteConnectionDialog(chosen, password, remember)) {
            connection->SetDatabaseFileName(chosen);
            // The dialog's "Сервер" page names a server: that connector's test opens it.
            if (TPostgresDialect::IsConnectionText(chosen)) {
                return TServerDBConnector::TestConnection(connection, m_ui, password, remember, &m_refusal);
            }
        }
    }
    if (TPostgresDialect::IsConnectionText(connection->DatabaseFileName())) {
        return TServerDBConnector::TestConnection(connection, m_ui, QString(), false, &m_refusal);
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
    // The system answers "no such file" for a path it cannot take at all.
    const QString tooLong = PathTooLongProblem(fileName);
    if (!tooLong.isEmpty()) {
        if (refusal) {
            *refusal = tooLong;
        }
        return false;
    }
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

TServerDBConnector::TServerDBConnector(IDBConnection *dataBase, IHistoryManagerInterface *history,
                                       IStartUpUserInterface *ui)
    : m_dataBase(dataBase), m_history(history), m_ui(ui)
{
}

bool TServerDBConnector::Connect()
{
    m_refusal.clear();
    if (!m_dataBase) {
        return false;
    }
    QString password;
    bool remember = false;
    if (!ConnectionString.trimmed().isEmpty()) {
        m_dataBase->SetDatabaseFileName(ConnectionString);
    } else {
        m_dataBase->Close();
        QString chosen;
        if (!m_ui || !m_ui->ExecuteConnectionDialog(chosen, password, remember)) {
            return false;
        }
        m_dataBase->SetDatabaseFileName(chosen);
    }
    // The dialog may have named a file instead: the file's test then decides.
    const bool result = TPostgresDialect::IsConnectionText(m_dataBase->DatabaseFileName())
        ? TestConnection(m_dataBase, m_ui, password, remember, &m_refusal)
        : TSQLiteDBConnector::TestConnection(m_dataBase, &m_refusal);
    if (result && m_history) {
        m_history->Add(m_dataBase->DatabaseFileName());
    }
    return result;
}

bool TServerDBConnector::TestConnection(IDBConnection *connection, IStartUpUserInterface *ui, QString password,
                                        bool remember, QString *refusal)
{
    if (!connection) {
        return false;
    }
    connection->Close();
    // A password typed into the text itself is taken out of it: what is stored and listed never
    // holds one.
    const QString given = connection->DatabaseFileName();
    const QString target = TPostgresDialect::WithoutPassword(given);
    if (target != given) {
        const auto options = TPgConnection::ParseConnectionText(given.trimmed().toStdString());
        const auto found = options.find("password");
        if (password.isEmpty() && found != options.end()) {
            password = QString::fromStdString(found->second);
        }
        connection->SetDatabaseFileName(target);
    }
    for (int attempt = 0;; ++attempt) {
        connection->SetPassword(password);
        try {
            connection->Open();
            connection->SetPassword(QString());
            if (remember && !password.isEmpty()) {
                try {
                    TPostgresDialect::RememberPassword(target, password);
                } catch (const Exception &e) {
                    // Connected all the same; the password is asked again next time.
                    if (ui) {
                        ui->ShowError(e.message(), QStringLiteral("Подключение к БД"));
                    }
                }
            }
            return true;
        } catch (const EDatabasePasswordNeeded &e) {
            connection->Close();
            if (!ui || attempt >= 3 || !ui->AskPassword(target, password, remember)) {
                if (refusal) {
                    *refusal = e.message();
                }
                connection->SetPassword(QString());
                return false;
            }
        } catch (const Exception &e) {
            connection->Close();
            connection->SetPassword(QString());
            if (refusal) {
                *refusal = e.message();
            }
            return false;
        }
    }
}

TServerDBConnector *TServerDBConnectorConfigurator::serverConnector(TCustomDBConnector *connector) const
{
    auto *server = dynamic_cast<TServerDBConnector *>(connector);
    if (!server) {
        throw EConnectorNotSuportedException(connector->ClassName(), ClassName());
    }
    return server;
}

void TServerDBConnectorConfigurator::LoadSettings(TCustomDBConnector *connector)
{
    if (!connector) {
        return;
    }
    TServerDBConnector *server = serverConnector(connector);
    if (m_visitor) {
        QString value;
        m_visitor->GetConnectionString(value);
        server->ConnectionString = TPostgresDialect::WithoutPassword(value);
    }
}

void TServerDBConnectorConfigurator::SaveSettings(TCustomDBConnector *connector)
{
    if (!connector) {
        return;
    }
    TServerDBConnector *server = serverConnector(connector);
    if (m_visitor && server->DataBase()) {
        m_visitor->SetConnectionString(TPostgresDialect::WithoutPassword(server->DataBase()->DatabaseFileName()));
    }
}

} // namespace quorvan
