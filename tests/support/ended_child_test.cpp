// The child of the private-folder tests: a test process like every other, whose one test fills its folder
// as tests do, says where the folder is and then waits to be ended by a signal, or aborts when
// QVAUTH_CHILD_ABORTS is set. It is started by private_folders_test only.
#include "private_folders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

TEST(EndedChild, FillsItsFolderAndWaitsToBeEnded) {
    const std::string& root = testsupport::UsePrivateFolders();
    ASSERT_FALSE(root.empty());
    // Files at several depths, and a folder the test made unreadable with a file in it.
    const std::string deep = root + "/tmp/a/b/c";
    ASSERT_EQ(std::system(("mkdir -p '" + deep + "' '" + root + "/home/locked'").c_str()), 0);
    std::ofstream(deep + "/file") << "data";
    std::ofstream(root + "/home/locked/file") << "data";
    std::ofstream(root + "/config/settings.ini") << "[Settings]\n";
    ASSERT_EQ(::chmod((root + "/home/locked").c_str(), 0), 0);
    std::printf("folder %s\n", root.c_str());
    std::fflush(stdout);
    if (std::getenv("QVAUTH_CHILD_ABORTS")) std::abort();
    // Bounded, so a lost signal ends the child all the same.
    std::this_thread::sleep_for(std::chrono::seconds(60));
    FAIL() << "no signal came";
}
