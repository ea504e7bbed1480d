#include "WindowFont.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

namespace quorvan {

QStringList WindowFontFolders()
{
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts")),
            QStringLiteral("/usr/share/wine/fonts")};
}

bool UseWindowFont()
{
    const QString family = QStringLiteral("Tahoma");
    if (!QFontDatabase::hasFamily(family)) {
        for (const QString &folder : WindowFontFolders()) {
            const QString regular = QDir(folder).filePath(QStringLiteral("tahoma.ttf"));
            if (!QFileInfo(regular).isFile()) {
                continue;
            }
            QFontDatabase::addApplicationFont(regular);
            const QString bold = QDir(folder).filePath(QStringLiteral("tahomabd.ttf"));
            if (QFileInfo(bold).isFile()) {
                QFontDatabase::addApplicationFont(bold);
            }
            break;
        }
    }
    if (!QFontDatabase::hasFamily(family)) {
        return false;
    }
    QFont font(family);
    font.setPointSize(8);
    QApplication::setFont(font);
    return true;
}

void LoadQtRussianTranslation()
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    const QString name = QStringLiteral("qtbase_ru");
    if (translator->load(name, QCoreApplication::applicationDirPath() + QStringLiteral("/translations"))
        || translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace quorvan
