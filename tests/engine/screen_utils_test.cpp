/*
 * Tests the screen output helpers against a terminal fixture: the dated text dump appended to
 * screen.txt, the blanking of hidden and attribute cells by ShownScreenText, the hex screen image
 * written to the session trace, and the page pointers set by SelectPage. The file-based tests
 * switch the working directory to a per-process temporary folder, since the dump always writes
 * screen.txt in the current directory. They put the directory back before asserting, so a failed
 * check does not leave later tests running inside it.
 */
#include "t27_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace t27test;

namespace {

class ScreenUtils : public T27Station {};

// Reads the whole file in binary mode; if the file cannot be opened, the result is an empty
// string.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two dumps in a row must give two complete blocks, which shows that the dump appends rather than
// overwrites. Each block is a header line of 55 fixed characters plus a 24-character ctime stamp,
// followed by 24 rows. Trailing blanks are trimmed from each row, an all-blank row is written as a
// single space, and the NUL in "x\0y" is shown as a blank.
TEST_F(ScreenUtils, CaptureAppendsDatedBlocks) {
    auto dir = std::filesystem::temp_directory_path() / ("t27_capture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The old file is removed first; otherwise appending would leave more than the two expected
    // blocks.
    std::filesystem::remove("screen.txt");

    put(0, "ABC");
    put(80, std::string("x\0y", 3));
    put(1919, "Z");
    DumpScreenToFile(conn);
    DumpScreenToFile(conn);
    std::string text = read_file("screen.txt");
    // The directory is restored and deleted before any assertion, so an early ASSERT return cannot
    // skip the cleanup.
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

// A row of cells, the rest of the row blank.
std::string Cells(const std::string& text) {
    // The text must be at most 80 characters long to fit one row.
    return text + std::string(80 - text.size(), ' ');
}

// Each case fills rows 0 and 1 and blanks the other 22, giving 1920 cells. For example,
// "pw:\x19SECRET\x17 ok" shows "pw:" followed by 9 blanks: the \x19 marker, the 6 letters, \x17
// and the space after it. In the 5250 case, \x8C at column 79 hides "SECRET" on the next row until
// \x90 at column 78. In the last case, the hidden field at cell 156 runs past the screen end and
// wraps to hide cells 0 to 6.
TEST(ShownScreenText, BlanksWhatTheScreenShowsBlankAndHiddenFields) {
    struct Case {
        const char* what;
        int termType;
        std::string row0, row1;     // the first two rows; the rest of the screen is blank
        std::string shown0, shown1; // what they show
    } const cases[] = {
        {"T27 secure up to the end of attributes", TT_TD830, Cells("pw:\x19SECRET\x17 ok"), Cells("next"),
         Cells("pw:" + std::string(9, ' ') + "ok"), Cells("next")},
        {"T27 secure up to the field end", TT_TD830,
         Cells("\x1f\x19"
               "SECRET\x1e"
               "after"),
         Cells(""), Cells(std::string(9, ' ') + "after"), Cells("")},
        {"T27 secure ends with its row", TT_TD830,
         Cells("a\x19"
               "SECRET"),
         Cells("seen"), Cells("a"), Cells("seen")},
        {"T27 codes, controls and C1 bytes without a character", TT_TD830,
         Cells(std::string("a\0b\x1c"
                           "c\x0e"
                           "d\x7f"
                           "e\x90"
                           "f\x80"
                           "g\xe9",
                           14)),
         Cells(""), Cells(std::string("a b c d e f\x80g\xe9", 14)), Cells("")},
        {"3270 attribute positions and a non-display field", TT_IBM3270,
         Cells("\xA0User\xC0"
               "fred \x8C"
               "SECRET\xB0"
               "x"),
         Cells(""), Cells(" User fred" + std::string(9, ' ') + "x"), Cells("")},
        {"5250 non-display field running into the next row", TT_IBM5250,
         std::string(76, ' ') + "\xA0"
                                "P:\x8C",
         "SECRET" + std::string(72, ' ') +
             "\x90"
             "x",
         std::string(77, ' ') + "P: ", std::string(79, ' ') + "x"},
        {"a hidden last field wraps onto the first position", TT_IBM3270, Cells("SECRET\xA0shown"),
         std::string(76, ' ') + "\x8C"
                                "abc",
         Cells("       shown"), std::string(80, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string screen = c.row0 + c.row1 + std::string(22 * 80, ' ');
        // The '?' fill shows which cells were written; out[1920] must stay '?', so nothing is
        // written past rows times columns.
        std::string out(SCREEN_CELLS, '?');
        ASSERT_EQ(ShownScreenText(c.termType, screen.data(), 24, 80, out.data()), 1920);
        EXPECT_EQ(out.substr(0, 80), c.shown0);
        EXPECT_EQ(out.substr(80, 80), c.shown1);
        EXPECT_EQ(out.substr(160, 1760), std::string(1760, ' '));
        EXPECT_EQ(out[1920], '?') << "nothing past the screen";
    }
    char out[8];
    // A null screen returns 0, and so do 94 rows of 80 cells, because 7520 cells exceed what a
    // page holds.
    EXPECT_EQ(ShownScreenText(TT_IBM3270, nullptr, 24, 80, out), 0);
    EXPECT_EQ(ShownScreenText(TT_IBM3270, "x", 94, 80, out), 0) << "more cells than a page holds";
}

// Capture ASCII Screen of IBM screens: attribute positions and non-display fields go to the file as blanks.
class IbmCapture : public enginetest::EngineTest {};

// Checks both IBM terminal types. The row "\xA0Password:\x8C" + "SECRET\xB0" + "end" must come out
// as a blank, "Password:", 8 blanks for \x8C, the secret and \xB0, and then "end", and "SECRET"
// must appear nowhere in the file.
TEST_F(IbmCapture, AttributesAndNonDisplayFieldsAreCapturedAsBlanks) {
    auto dir = std::filesystem::temp_directory_path() / ("ibm_capture_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    for (int type : {TT_IBM3270, TT_IBM5250}) {
        SCOPED_TRACE(type);
        // The file is removed for each type, because the dump appends and the second type would
        // otherwise see the first one's block.
        std::filesystem::remove("screen.txt");
        int host = -1;
        struct_conn* conn = LiveSlot(type, type, &host);
        char* screen = LoadIBMScreen(conn->slot)->screen;
        std::memset(screen, 0, 1920);
        const std::string row = "\xA0Password:\x8C"
                                "SECRET\xB0"
                                "end";
        std::memcpy(screen, row.data(), row.size());
        DumpScreenToFile(conn);
        std::string text = read_file("screen.txt");
        std::istringstream lines(text);
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        // The first line read is the dated header, so the second line is screen row 0.
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, " Password:" + std::string(8, ' ') + "end");
        EXPECT_EQ(text.find("SECRET"), std::string::npos);
        CleanupConn(conn, 1, 0);
    }
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
}

// The expected text shows each cell as a space followed by two uppercase hex digits, in translated
// form rather than as the raw byte: "A" appears as C1 and blank cells as 40.
TEST_F(ScreenUtils, ScreenImageGoesToTheSessionTrace) {
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    ScreenImage(conn); // no trace open: nothing happens
    conn->sessionTrace = trace;
    conn->sessionTraceOn = 1;
    put(0, "A\xc1");
    ScreenImage(conn);
    std::rewind(trace);
    // Only the start of the trace is compared, so 255 bytes are enough.
    char buf[256] = {};
    std::string text(buf, std::fread(buf, 1, sizeof buf - 1, trace));
    std::fclose(trace);
    // The trace pointer is cleared because the FILE was just closed.
    conn->sessionTrace = nullptr;
    conn->sessionTraceOn = 0;
    EXPECT_EQ(text.rfind("[ScreenImage]\nLen=1920\nData=\n C1 77 40", 0), 0u) << text;
}

TEST_F(ScreenUtils, ScreenPointersFollowTheCurrentPage) {
    // Selecting page 6 must point the connection's screen and status text at that page's buffers,
    // and both buffers must be NUL-terminated, at cell 1920 and at position 80.
    SelectPage(slot, 6);
    EXPECT_EQ(conn->screenText, page(6)->screen);
    EXPECT_EQ(conn->statusText, page(6)->statusLine);
    EXPECT_EQ(page(6)->screen[1920], 0);
    EXPECT_EQ(page(6)->statusLine[80], 0);
}

} // namespace
