#include "PadegFIO.h"
#include "HistoryManager.h"
#include "SettingsManager.h"
#include "StartUpController.h"
#include "DataAccessFacade.h"
#include "MainForm.h"

#include <QApplication>
#include <QTimer>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Кворван"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVAN_VERSION));

    auto mainForm = std::make_unique<quorvan::TMainForm>();
    // The window stays hidden until a database is connected; giving up ends the program unseen.
    QTimer::singleShot(0, mainForm.get(), [&mainForm] {
        if (!mainForm->StartUp()) {
            QApplication::exit(0);
        }
    });
    const int result = app.exec();

    // Single instances go in a fixed order: the settings are written here, and only here.
    mainForm->FreeController();
    quorvan::releasePadegFIO();
    quorvan::FreeStartUpController();
    quorvan::FreeSettingsManager();
    quorvan::FreeHistoryManager();
    quorvan::FreeDataAccessFacade();
    mainForm.reset();
    return result;
}
