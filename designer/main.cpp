#include "TLauncherWindow.h"
#include "TQuorvanDataPreview.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("Formvane"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVAN_VERSION));
    formvane::TLauncherWindow window;
    window.setDataPreview(&formvane::TQuorvanDataPreview::Run);
    window.show();
    return QApplication::exec();
}
