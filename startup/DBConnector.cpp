/*
 * Opens the program's database at startup and carries its connection text to and from the
 * settings. LoadSettings fills ConnectionString, which decides whether Connect uses that text or
 * shows the dialog; both ways lead to TestConnection, which opens the database and asks for a
 * password if needed. On success the connection stays open and its text goes to the history.
 * Passwords are stripped from the text before it is stored or listed.
 */
#include "DBConnector.h"
#include "ConnectionTarget.h"

#include "Connection.h"
#include "HistoryManager.h"
#include "IStartUpUserInterface.h"
#include "PostgresDialect.h"
#include "StorageErrors.h"

#include <QDir>

namespace quorvan {

TFacadeDBConnection::TFacadeDBConnection(TConnection &connection)
    : m_connection(connection), m_fileName(connection.FileName())
{
}

void TFacadeDBConnection::Open()
{
    m_connection.Open(m_fileName, m_password);
    if (m_connection.IsReadOnly()) {
        // Closed before throwing, so that a refused file is not left open.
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
    // Cleared first so that a refusal from an earlier attempt is not reported for this one.
    m_refusal.clear();
    if (!m_dataBase) {
        return false;
    }
    QString password;
    bool remember = false;
    if (!ConnectionString.trimmed().isEmpty()) {
        if (m_dataBase->DatabaseFileName() != ConnectionString) {
            m_dataBase->SetDatabaseFileName(ConnectionString);
        }
    } else {
        m_dataBase->Close();
        QString chosen;
        if (!m_ui || !m_ui->ExecuteConnectionDialog(chosen, password, remember)) {
            return false;
        }
        m_dataBase->SetDatabaseFileName(chosen);
    }
    const bool result = TestConnection(m_dataBase, m_ui, password, remember, &m_refusal);
    if (result && m_history) {
        // Read back from the connection, because TestConnection may have replaced the text with
        // one that has no password.
        m_history->Add(m_dataBase->DatabaseFileName());
    }
    return result;
}

bool TSQLiteDBConnector::TestConnection(IDBConnection *connection, QString *refusal)
{
    // With no user interface there is nobody to ask, so a needed password ends in a refusal at
    // once.
    return TestConnection(connection, nullptr, QString(), false, refusal);
}

bool TSQLiteDBConnector::TestConnection(IDBConnection *connection, IStartUpUserInterface *ui, QString password,
                                        bool remember, QString *refusal)
{
    if (!connection) {
        return false;
    }
    // Whatever was open before belongs to another database now.
    connection->Close();
    const TConnectionTarget target = TConnectionTarget::Parse(connection->DatabaseFileName());
    if (target.IsEmpty()) {
        return false;
    }
    // A password typed into the text itself is taken out of it: what is stored and listed never
    // holds one.
    if (target.Text() != connection->DatabaseFileName()) {
        connection->SetDatabaseFileName(target.Text());
    }
    // A password passed in wins over one typed into the connection text.
    if (password.isEmpty()) {
        password = target.Password();
    }
    // Shared exit for a failed opening: closes the connection, wipes the password from it and
    // passes on the reason, which may be empty. The earlier returns, for no connection or an empty
    // target, leave refusal untouched.
    const auto refuse = [&](const QString &reason) {
        connection->Close();
        connection->SetPassword(QString());
        if (refusal) {
            *refusal = reason;
        }
        return false;
    };
    for (int attempt = 0;; ++attempt) {
        connection->SetPassword(password);
        try {
            // Left open on success: the facade's connection does not reopen by itself at the first
            // query.
            connection->Open();
            // The password is needed only while opening, so the connection does not keep it
            // afterwards.
            connection->SetPassword(QString());
            if (remember && !password.isEmpty()) {
                // Has its own try because an error here would otherwise reach the outer handlers,
                // which would close a connection that works.
                try {
                    TPostgresDialect::RememberPassword(target.Text(), password);
                } catch (const Exception &e) {
                    // Connected all the same; the password is asked again next time.
                    if (ui) {
                        ui->ShowError(e.message(), QStringLiteral("Подключение к БД"));
                    }
                }
            }
            return true;
        } catch (const EDatabaseMissing &) {
            // The first matching handler wins, so the specific cases stand before the general
            // Exception. A missing database is refused with an empty reason.
            return refuse(QString());
        } catch (const EDatabasePasswordNeeded &e) {
            connection->Close();
            // Attempts 0, 1 and 2 may each ask and go round again with the new password; attempt 3
            // is refused, which makes three questions and four openings at most. A cancelled
            // question refuses at once.
            if (!ui || attempt >= 3 || !ui->AskPassword(target.Text(), password, remember)) {
                return refuse(e.message());
            }
        } catch (const Exception &e) {
            return refuse(e.message());
        } catch (const std::exception &) {
            return refuse(QString());
        }
    }
}

TSQLiteDBConnector *TSQLiteDBConnectorConfigurator::sqliteConnector(TCustomDBConnector *connector) const
{
    auto *sqlite = dynamic_cast<TSQLiteDBConnector *>(connector);
    if (!sqlite) {
        // The message needs the connector's own class name, so connector must not be null; both
        // callers return early in that case.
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
        // Parsing drops a password contained in the stored text before the connector sees it.
        sqlite->ConnectionString = TConnectionTarget::Parse(value).Text();
    }
}

void TSQLiteDBConnectorConfigurator::SaveSettings(TCustomDBConnector *connector)
{
    if (!connector) {
        return;
    }
    TSQLiteDBConnector *sqlite = sqliteConnector(connector);
    if (m_visitor && sqlite->DataBase()) {
        // Taken from the database rather than from ConnectionString, which stays empty when the
        // user picked the database in the dialog.
        m_visitor->SetConnectionString(TConnectionTarget::Parse(sqlite->DataBase()->DatabaseFileName()).Text());
    }
}

} // namespace quorvan
