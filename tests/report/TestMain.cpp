#include "HeadlessPlatform.h"
#include <QApplication>
#include <gtest/gtest.h>

// Layout measures fonts and the preview is a widget: both need the application object.
int main(int argc, char **argv)
{
    quorvan::test::UseHeadlessPlatform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
