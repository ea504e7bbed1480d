#include "MainForm.h"
#include "QuorvanApplication.h"
#include "WindowFont.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvan"));
    QApplication::setApplicationDisplayName(QStringLiteral("Кворван"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVAN_VERSION));

    quorvan::TQuorvanApplication::UseRussianWithoutLocale();
    quorvan::UseWindowFont();
    quorvan::LoadQtRussianTranslation();

    // The window is made first and freed last; it stays hidden until a database is connected.
    quorvan::TMainForm mainForm;
    quorvan::TQuorvanApplication application(mainForm);
    QTimer::singleShot(0, &mainForm, [&application] {
        if (!application.StartUp()) {
            QApplication::exit(0); // the user gave up connecting: end unseen
        }
    });
    return QApplication::exec();
}
