/*
 * Carries a connection attempt from the stored connection text through opening and version check
 * to saving the text, and turns failures into questions or error boxes. ConnectToDataBase sets the
 * file name and calls Connect, which builds a connector and a configurator for that one attempt
 * and hands them to TryConnect. TryConnect calls back into the controller for each question, and a
 * repeated attempt is a nested call in cmAsk mode. The file name composer is only lent to the
 * settings manager, so the manager must be told before the composer goes.
 */
#include "StartUpController.h"

#include "DataAccessFacade.h"
#include "ExceptionClassName.h"
#include "HistoryManager.h"
#include "IStartUpUserInterface.h"
#include "SettingsManager.h"

#include <QFileInfo>

namespace quorvan {

namespace {

const QString ProblemCaption = QStringLiteral("Проблемы при подключении к базе данных.");
// Reading and writing use this same section and key, so the text saved by one run is the text
// found by the next start.
const QString SettingsSection = QStringLiteral("DataSourceConnectionString");
const QString SettingsName = QStringLiteral("ConnectionString");

} // namespace

// Without a user interface the error is dropped silently. A message "X" from an EDatabaseBusy
// reads «X» (EDatabaseBusy) after the opening line.
void TSimpleStartupController::ShowConnectionError(const Exception &e)
{
    const QString text = QStringLiteral("Возникла ошибка: \r\n«") + e.message() + QStringLiteral("»")
                         + QStringLiteral(" (") + ExceptionClassName(e) + QStringLiteral(")");
    if (m_ui) {
        m_ui->ShowError(text, QStringLiteral("Ошибка"));
    }
}

// A missing user interface counts as No, which ends the attempt instead of repeating it without
// end.
bool TSimpleStartupController::AskReconnectAfterError()
{
    return m_ui
           && m_ui->AskQuestion(QStringLiteral("При подключении к базе данных возникла ошибка.\r\n"
                                               "Настроить подключение снова?"),
                                ProblemCaption);
}

// A null found version means the check produced nothing to describe, so the text says that instead
// of naming two databases.
bool TSimpleStartupController::AskReconnectAfterVersionMismatch(const IDBVersionPtr &required,
                                                                const IDBVersionPtr &found)
{
    QString text;
    if (found) {
        text = QStringLiteral("Найдена база данных:\r\n  %1.\r\nА для корректной работы системы необходима база "
                              "данных:\r\n  %2.")
                   .arg(DescribeVersion(found), DescribeVersion(required));
    } else {
        text = QStringLiteral("Не найдена информация о типе и версии базы данных.");
    }
    text += QStringLiteral("\r\n\r\nНастроить подключение снова?");
    return m_ui && m_ui->AskQuestion(text, ProblemCaption);
}

// Without a user interface the answer is No, so the waiting loop in VerifyVersionUnlessGivenUp
// ends too.
bool TSimpleStartupController::AskRetryWhenBusy()
{
    return m_ui
           && m_ui->AskQuestion(QStringLiteral("База данных занята: другая рабочая станция или программа сейчас "
                                               "записывает в неё.\r\n\r\nПовторить попытку?"),
                                ProblemCaption);
}

void TSimpleStartupController::ShowRefusal(const QString &reason)
{
    if (m_ui) {
        m_ui->ShowError(reason, QStringLiteral("Ошибка"));
    }
}

// Type 3 with version parts 1, 2, -1, -1 reads "Тип: «3» Версия: «1.2.-.-»"; a null version gives
// an empty text.
QString TSimpleStartupController::DescribeVersion(const IDBVersionPtr &version)
{
    if (!version) {
        return QString();
    }
    return QStringLiteral("Тип: «%1» Версия: «%2.%3.%4.%5»")
        .arg(VersionPartToText(version->GetDBType()), VersionPartToText(version->GetMajorVersion()),
             VersionPartToText(version->GetMinorVersion()), VersionPartToText(version->GetReleaseVersion()),
             VersionPartToText(version->GetBuildVersion()));
}

// Only -1 stands for a part without a number; 0 is a real part and prints as "0".
QString TSimpleStartupController::VersionPartToText(int number)
{
    return number == -1 ? QStringLiteral("-") : QString::number(number);
}

// This body runs while m_composer is still alive, so the manager can ask it for the file name one
// last time. The settings manager must therefore outlive this controller.
TCustomSQLiteStartupController::~TCustomSQLiteStartupController()
{
    if (m_settings && m_composer) {
        m_settings->FileNameComposerRemoved(m_composer.get());
    }
}

void TCustomSQLiteStartupController::GetConnectionString(QString &value)
{
    value.clear();
    if (m_settings) {
        // The key is read before FileProblem is asked, because the manager turns to its file only
        // when a setting is requested. A key that is missing gives the empty text.
        value = m_settings->GetSetting(SettingsSection, SettingsName, QString())->GetValue();
        // Told once: the program goes on without the stored path, as on a first start.
        if (!m_settings->FileProblem().isEmpty() && !m_settingsProblemShown) {
            m_settingsProblemShown = true;
            ShowRefusal(m_settings->FileProblem());
        }
    }
}

void TCustomSQLiteStartupController::SetConnectionString(const QString &value)
{
    if (m_settings) {
        m_settings->SetSettingValue(SettingsSection, SettingsName, value);
    }
}

bool TCustomSQLiteStartupController::Connect(TConnectMode mode, IDBConnection *dataBase,
                                             IDBVersionCheckInterface *versionChecker,
                                             const IDBVersionPtr &requiredVersion, ISimpleSettingsManager *settings,
                                             IHistoryManagerInterface *history)
{
    // A different manager makes the old one forget the composer first. With the same manager
    // again, nothing is released and the loan simply goes on.
    if (m_settings && m_settings != settings && m_composer) {
        m_settings->FileNameComposerRemoved(m_composer.get());
    }
    m_settings = settings;
    if (m_settings) {
        // This has to come before TryConnect, since the stored text cannot be looked up until the
        // manager can name its file.
        m_settings->SetFileNameComposer(m_composer.get());
    }
    // One connector serves files and servers alike: the connection decides the engine when it opens.
    TSQLiteDBConnector connector(dataBase, history, UserInterface());
    // The configurator reaches the stored text through this object, by GetConnectionString and
    // SetConnectionString.
    TSQLiteDBConnectorConfigurator configurator(this);
    // Only cmFile brings its own name. TryConnect leaves out Reset in that mode, so the text set
    // here is still there when the connector opens.
    if (mode == cmFile && dataBase) {
        connector.ConnectionString = dataBase->DatabaseFileName();
    }
    return TryConnect(this, mode, &connector, &configurator, versionChecker, requiredVersion);
}

namespace {

// A file another workstation is writing is the right file at the wrong moment: the user is told at
// once and decides to look again or to give up (which ends the attempt without a further box).
bool VerifyVersionUnlessGivenUp(TCustomStartupController *controller, IDBVersionCheckInterface *versionChecker,
                                const IDBVersionPtr &requiredVersion, IDBVersionPtr &found)
{
    // Only EDatabaseBusy repeats the check; any other exception leaves the loop for the handlers
    // in TryConnect. Giving up throws EAbort, which passes by the version question as well.
    for (;;) {
        try {
            return versionChecker->VerifyDBVersion(requiredVersion, found);
        } catch (const EDatabaseBusy &) {
            if (!controller->AskRetryWhenBusy()) {
                throw EAbort();
            }
        }
    }
}

} // namespace

// Example: at cmStart the stored file has the wrong version and the user agrees to try again. The
// nested call runs in cmAsk, resets the connector and does not load the stored text again; its
// result becomes the result of the outer call.
bool TryConnect(TCustomStartupController *controller, TConnectMode mode, TCustomDBConnector *connector,
                TCustomDBConnectorConfigurator *configurator, IDBVersionCheckInterface *versionChecker,
                const IDBVersionPtr &requiredVersion)
{
    bool result = false;
    if (!connector) {
        return false;
    }
    if (mode != cmFile) {
        connector->Reset();
    }
    // Loading follows Reset, so the reset cannot wipe out the text just loaded.
    if (mode == cmStart && configurator) {
        configurator->LoadSettings(connector);
    }
    try {
        if (connector->Connect()) {
            bool ok = true;
            IDBVersionPtr found;
            // With no checker or no required version, an opened connection counts as matching.
            if (versionChecker && requiredVersion) {
                ok = VerifyVersionUnlessGivenUp(controller, versionChecker, requiredVersion, found);
            }
            if (ok) {
                // The text is saved only after the version check and the acceptance, so a database
                // turned down at either step does not replace the stored one. If saving throws,
                // the error is shown but the result stays true, as the connection was already
                // accepted.
                result = controller->AcceptConnection();
                if (result && configurator) {
                    configurator->SaveSettings(connector);
                }
            } else if (controller->AskReconnectAfterVersionMismatch(requiredVersion, found)) {
                result = TryConnect(controller, cmAsk, connector, configurator, versionChecker, requiredVersion);
            }
        } else {
            // The reason is shown before the general question, so the user knows what went wrong
            // when deciding.
            if (!connector->RefusalReason().isEmpty()) {
                controller->ShowRefusal(connector->RefusalReason());
            }
            // In cmFile there is no question here, because ConnectToDataBase then goes back to the
            // previous database.
            if (mode != cmFile && controller->AskReconnectAfterError()) {
                result = TryConnect(controller, cmAsk, connector, configurator, versionChecker, requiredVersion);
            }
        }
    } catch (const EAbort &) {
        // A cancellation ends the attempt without a box.
    } catch (const Exception &e) {
        // An error shown here ends the attempt without an offer to reconnect. Exceptions of types
        // not caught here go on to the caller.
        controller->ShowConnectionError(e);
    }
    return result;
}

TStartUpController::TStartUpController(TDataAccessFacade &facade, TSimpleSettingsManager &settings,
                                       THistoryManager &history)
    : m_facade(facade), m_settings(settings), m_history(history)
{
    // FileNameComposer() gives null until this has run, and the history path below depends on it.
    InitFileNameComposer();
    // Both per-user files live in one folder; the history's path is built here and nowhere else.
    m_historyFileName = IncludeTrailingPathDelimiter(QFileInfo(FileNameComposer()->GetFileName()).path())
                        + QStringLiteral("DBHistory.txt");
}

TStartUpController::~TStartUpController() = default;

// Runs during construction, so an override in a class derived from TStartUpController would not be
// the one called.
std::unique_ptr<TCustomFileNameComposer> TStartUpController::CreateFileNameComposer()
{
    auto composer = std::make_unique<TApplicationDataFileNameComposer>();
    composer->CompanyName = QStringLiteral("Tarnwick");
    composer->ProductName = QStringLiteral("Quorvan");
    composer->Version = QStringLiteral("1.0");
    composer->JustFileName = QStringLiteral("Settings.ini");
    return composer;
}

bool TStartUpController::ConnectToDataBase(TConnectMode mode, const QString &fileName)
{
    const IDBVersionPtr required = RequiredDBVersion();
    // The connection object is kept between calls; its file name is how the next call knows which
    // database to return to.
    if (!m_connection) {
        m_connection = std::make_unique<TFacadeDBConnection>(m_facade.Connection);
    }
    // Must be read before the next line overwrites it.
    const QString previous = m_connection->DatabaseFileName();
    m_connection->SetDatabaseFileName(fileName);
    const bool result = Connect(mode, m_connection.get(), &m_facade, required, &m_settings, &m_history);
    // Example: a.db is open and the user picks b.db, which fails. The name goes back to a.db,
    // whatever the attempt left open is closed, and a.db is opened again.
    if (!result && mode == cmFile) {
        m_connection->SetDatabaseFileName(previous);
        m_connection->Close();
        // An empty previous name means there is nothing to return to, and the connection stays
        // closed.
        if (!previous.isEmpty()) {
            try {
                m_connection->Open();
            } catch (const Exception &e) {
                // The old file went away meanwhile; say so, the caller carries on as the text demands.
                ShowConnectionError(e);
            }
        }
        return true;
    }
    return result;
}

void TStartUpController::ConnectToFile(const QString &fileName)
{
    // The result is not used because cmFile gives true for success and failure alike.
    ConnectToDataBase(cmFile, fileName);
}

QString TStartUpController::HistoryItem(int index) const
{
    return m_history.GetItem(index);
}

// A history file that cannot be used costs only the list: the user sees the reason and the program
// goes on.
void TStartUpController::LoadHistory()
{
    const QString problem = m_history.LoadFromFile(m_historyFileName);
    if (!problem.isEmpty()) {
        ShowRefusal(problem);
    }
}

void TStartUpController::SaveHistory()
{
    // Unlike loading, a failure here is not shown; the exception goes to the caller.
    m_history.SaveToFile(m_historyFileName);
}

} // namespace quorvan
