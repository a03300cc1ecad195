// GoogleTest main for window tests: one QApplication on the offscreen platform, each process in its own
// folders (single-instance sockets of tests run in parallel never meet).
#include "private_folders.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testsupport::UsePrivateFolders();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
