// GoogleTest under a QApplication, set up as the program sets itself up.
// The offscreen platform is the default so that the test list can be read
// at build time without a display.
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/TestRuntimeFolder.h"

int main(int argc, char** argv)
{
    UseTestRuntimeFolder();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef ZENTAVO_TEST_SCALE_FACTOR
    qputenv("QT_SCALE_FACTOR", ZENTAVO_TEST_SCALE_FACTOR);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As the program does: Qt has set the numeric locale from the environment.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
