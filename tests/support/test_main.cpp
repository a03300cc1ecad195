// GoogleTest main for headless tests, each process in its own folders.
#include "private_folders.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::UsePrivateFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
