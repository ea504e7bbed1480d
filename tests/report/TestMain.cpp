#include <QApplication>
#include <gtest/gtest.h>

// Layout measures fonts and the preview is a widget: both need the application object.
int main(int argc, char **argv)
{
    // Test discovery runs the binary without the test's environment; it must start headless too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
