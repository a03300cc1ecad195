#include "t27_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace t27test;

namespace {

class ScreenUtils : public T27Station {};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(ScreenUtils, CaptureAppendsDatedBlocks) {
    auto dir = std::filesystem::temp_directory_path() / ("t27_capture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    std::filesystem::remove("screen.txt");

    put(0, "ABC");
    put(80, std::string("x\0y", 3));
    put(1919, "Z");
    DumpScreenToFile(conn);
    DumpScreenToFile(conn);
    std::string text = read_file("screen.txt");
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);

    std::istringstream lines(text);
    std::string line;
    for (int block = 0; block < 2; ++block) {
        SCOPED_TRACE(block);
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line.rfind("============================= Screen dumped to disk on ", 0), 0u);
        EXPECT_EQ(line.size(), 55u + 24u); // the ctime text without its newline
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, "ABC");
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, "x y");
        for (int r = 2; r < 23; ++r) {
            ASSERT_TRUE(std::getline(lines, line));
            EXPECT_EQ(line, " ");
        }
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, std::string(79, ' ') + "Z");
    }
    EXPECT_FALSE(std::getline(lines, line));
}

TEST_F(ScreenUtils, ScreenImageGoesToTheSessionTrace) {
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    ScreenImage(conn); // no trace open: nothing happens
    conn->sessionTrace = trace;
    conn->sessionTraceOn = 1;
    put(0, "A\xc1");
    ScreenImage(conn);
    std::rewind(trace);
    char buf[256] = {};
    std::string text(buf, std::fread(buf, 1, sizeof buf - 1, trace));
    std::fclose(trace);
    conn->sessionTrace = nullptr;
    conn->sessionTraceOn = 0;
    EXPECT_EQ(text.rfind("[ScreenImage]\nLen=1920\nData=\n C1 77 40", 0), 0u) << text;
}

TEST_F(ScreenUtils, ScreenPointersFollowTheCurrentPage) {
    SelectPage(slot, 6);
    EXPECT_EQ(conn->screenText, page(6)->screen);
    EXPECT_EQ(conn->statusText, page(6)->statusLine);
    EXPECT_EQ(page(6)->screen[1920], 0);
    EXPECT_EQ(page(6)->statusLine[80], 0);
}

} // namespace
