#include "LauncherWindow.h"
#include "QuorvanDataPreview.h"
#include "WindowFont.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Formvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVAN_VERSION));
    // Dates and numbers in Russian forms on a workstation without a locale, as in Quorvan.
    if (QLocale::system().language() == QLocale::C) {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    // Qt's file dialogs and buttons in Russian and the window font of Quorvan's windows.
    quorvan::LoadQtRussianTranslation();
    quorvan::UseWindowFont();
    formvane::TLauncherWindow window;
    window.SetDataPreview(&formvane::TQuorvanDataPreview::Run);
    window.show();
    return QApplication::exec();
}
