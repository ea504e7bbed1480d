// Test discovery runs these binaries without the test environment, hence the platform default.
#include "HeadlessPlatform.h"
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    quorvan::test::UseHeadlessPlatform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
