#include "HeadlessPlatform.h"
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The designer draws through the engine, which measures fonts, and its windows are widgets.
int main(int argc, char **argv)
{
    quorvan::test::UseHeadlessPlatform();
    QApplication app(argc, argv);
    // The windows keep settings; the tests keep theirs in a folder of their own, starting empty.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setApplicationName(QStringLiteral("FormvaneTests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
