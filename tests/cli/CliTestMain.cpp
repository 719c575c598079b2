// GoogleTest under a QCoreApplication, set up as zentavo-render sets itself up.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <clocale>

#include "tests/support/TestRuntimeFolder.h"

int main(int argc, char** argv)
{
    UseTestRuntimeFolder();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
