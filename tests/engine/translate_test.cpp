/*
 * Checks how LoadTranslateFile fills the tables Ebc2Asc, Asc2Ebc, FormInput and Asc2Html from a
 * text file split into sections. It also checks that an empty path, a missing file or a path that
 * is not a regular file brings back the built-in tables. The fixture writes each test's file into
 * the test directory and reloads the built-ins in TearDown, so no test sees another's tables.
 * Results are compared with the g_builtin copies and with the engine log read through ReadLog.
 */
#include "engine_fixture.h"

#include <chrono>
#include <fstream>
#include <sys/stat.h>

namespace {
using enginetest::EngineTest;

class TranslateFile : public EngineTest {
  protected:
    std::string Write(const std::string& text) {
        std::string path = m_dir + "/xlate.txt";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Restores the built-in tables before the base teardown, so the next test starts from them.
    void TearDown() override {
        LoadTranslateFile("");
        EngineTest::TearDown();
    }
};

TEST_F(TranslateFile, BuiltInTablesAsPrinted) {
    LoadTranslateFile("");
    // Both 0x4A and 0xAD map to '[', and 0xE1 maps to 0. FormInput maps each byte to itself, and
    // no HTML text is set.
    EXPECT_EQ(Ebc2Asc[0xC1], 'A');
    EXPECT_EQ(Ebc2Asc[0x4A], '[');
    EXPECT_EQ(Ebc2Asc[0xAD], '[');
    EXPECT_EQ(Ebc2Asc[0xE1], 0);
    EXPECT_EQ(Asc2Ebc[0x20], 0x40);
    EXPECT_EQ(Asc2Ebc[0x61], 0x81);
    EXPECT_EQ(Asc2Ebc[0x7F], 0x07);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(FormInput[i], i);
        EXPECT_EQ(Asc2Html[i], nullptr);
    }
    EXPECT_EQ(std::memcmp(Ebc2Asc, g_builtinEbc2Asc, 256), 0);
    EXPECT_EQ(std::memcmp(Asc2Ebc, g_builtinAsc2Ebc, 256), 0);
}

// The reply builders keep the byte forms they make from the tables, and make them again once a translate
// file has replaced the tables: a reply never goes out through the tables of before.
TEST_F(TranslateFile, RepliesGoOutThroughTheTablesLoadedLast) {
    struct Case {
        const char* what;
        int type;
        std::string read;     // the host record that asks for the screen
        size_t firstPosition; // where the top left position stands in the reply
    } const cases[] = {
        {"3270 Read Buffer", TT_IBM3270, "\xF2", 3},
        {"5250 Read Screen", TT_IBM5250, enginetest::Bytes({0x04, 0x62}), 10},
    };
    // Maps ASCII 65, 'A', to 0xC2 instead of the built-in 0xC1.
    const std::string swapped = Write("[Asc2Ebc]\n65 0xC2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int host = -1;
        struct_conn* conn = LiveSlot(c.type, c.type, &host);
        LoadIBMScreen(conn->slot)->screen[0] = 'A';
        auto reply = [&] {
            // Each call feeds a fresh screen read request and returns the byte at the reply's
            // top-left position, or -1 if the reply is too short.
            enginetest::FillMarkedRecord(conn->hostRecord, c.read, RECORD_MARK_IBM);
            if (c.type == TT_IBM3270)
                IBM3270FromHost(conn->slot, &conn->hostRecord);
            else
                IBM5250FromHost(conn->slot, &conn->hostRecord);
            const std::string sent = Drain(host);
            return sent.size() > c.firstPosition ? static_cast<BYTE>(sent[c.firstPosition]) : -1;
        };
        LoadTranslateFile("");
        EXPECT_EQ(reply(), 0xC1);
        LoadTranslateFile(swapped.c_str());
        EXPECT_EQ(reply(), 0xC2) << "after the translate file";
        LoadTranslateFile("");
        EXPECT_EQ(reply(), 0xC1) << "after the built-in tables again";
    }
}

TEST_F(TranslateFile, SectionsEntriesAndBadLines) {
    std::string path = Write("# comment line 1\n"
                             "66 67\n" // line 2: before any section
                             "[ebc2asc]\n"
                             "0x4A 0x5C\n"
                             "\t 0xC2\t97   \r\n" // tabs, blanks and CRLF
                             "65\n"
                             "abc 66\n"
                             "65 xyz\n"
                             "[Asc2Ebc-custom]\n"
                             "300 65\n"
                             "[FormInput]\n"
                             "1 2\n"
                             "[Asc2Html]\n"
                             "60 &lt; and more \n"
                             "61\n");
    LoadTranslateFile(path.c_str());
    EXPECT_EQ(Ebc2Asc[0x4A], 0x5C);
    EXPECT_EQ(Ebc2Asc[0xC2], 97);
    EXPECT_EQ(Ebc2Asc[65], g_builtinEbc2Asc[65]);
    EXPECT_EQ(Ebc2Asc[0xC1], 'A');
    EXPECT_EQ(Asc2Ebc[44], 0x41);
    EXPECT_EQ(Asc2Ebc[66], g_builtinAsc2Ebc[66]);
    EXPECT_EQ(FormInput[1], 2);
    ASSERT_NE(Asc2Html[60], nullptr);
    EXPECT_STREQ(Asc2Html[60], "&lt; and more ");
    EXPECT_EQ(Asc2Html[61], nullptr);
    EXPECT_EQ(g_hasAsc2Html, 1);
    int changed = 0;
    for (int i = 0; i < 256; ++i)
        changed += Ebc2Asc[i] != g_builtinEbc2Asc[i];
    // Only 0x4A and 0xC2 differ from the built-ins.
    EXPECT_EQ(changed, 2);
    EXPECT_NE(ReadLog().find("Ignoring line 2 of xlate file \"" + path + "\""), std::string::npos);

    LoadTranslateFile("");
    EXPECT_EQ(std::memcmp(Ebc2Asc, g_builtinEbc2Asc, 256), 0);
    EXPECT_EQ(std::memcmp(Asc2Ebc, g_builtinAsc2Ebc, 256), 0);
    EXPECT_EQ(Asc2Html[60], nullptr);
    EXPECT_EQ(g_hasAsc2Html, 0);
}

TEST_F(TranslateFile, ExcessOfALongLineIsNotANewLine) {
    // The first line is longer than the reader takes in; the part beyond that, which holds "3 4",
    // is dropped rather than read as another line.
    std::string longLine = "[Ebc2Asc]\n1 2 " + std::string(300, ' ') + "3 4\n5 6\n";
    LoadTranslateFile(Write(longLine).c_str());
    EXPECT_EQ(Ebc2Asc[1], 2);
    EXPECT_EQ(Ebc2Asc[3], g_builtinEbc2Asc[3]);
    EXPECT_EQ(Ebc2Asc[5], 6);
}

TEST_F(TranslateFile, HtmlPoolStopsWhenFullAndKeepsTerminators) {
    std::string text = "[Asc2Html]\n";
    // 40 texts of 200 bytes each, 201 with the terminator, more than the HTML pool holds.
    for (int i = 0; i < 40; ++i)
        text += std::to_string(i) + " " + std::string(200, 'h') + "\n";
    LoadTranslateFile(Write(text).c_str());
    int stored = 0;
    for (int i = 0; i < 40; ++i) {
        if (!Asc2Html[i]) continue;
        ++stored;
        EXPECT_GE(Asc2Html[i], g_asc2HtmlPool);
        EXPECT_LT(Asc2Html[i] + std::strlen(Asc2Html[i]), g_asc2HtmlPool + sizeof g_asc2HtmlPool);
    }
    EXPECT_EQ(stored, 21); // 20 whole texts of 201 bytes, then a cut one in the last 71 bytes
    EXPECT_NE(ReadLog().find("exceeded internal HTML buffer"), std::string::npos);
}

TEST_F(TranslateFile, MissingFileKeepsBuiltIns) {
    LoadTranslateFile((m_dir + "/nope.txt").c_str());
    EXPECT_EQ(std::memcmp(Ebc2Asc, g_builtinEbc2Asc, 256), 0);
    EXPECT_NE(ReadLog().find("Could not open translate file"), std::string::npos);
}

TEST_F(TranslateFile, PathsThatAreNoFileReturnAtOnceWithBuiltIns) {
    const std::string fifo = m_dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const char* paths[] = {"/dev/zero", "/dev/urandom", fifo.c_str(), m_dir.c_str()};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // A good file is loaded first, so the checks show the bad path brings back the built-ins
        // rather than keeping the last file's tables.
        LoadTranslateFile(Write("[Ebc2Asc]\n0xC1 0x61\n").c_str());
        ASSERT_EQ(Ebc2Asc[0xC1], 'a');
        // Reading a device or a pipe would never end; a generous bound shows the call comes back.
        auto start = std::chrono::steady_clock::now();
        LoadTranslateFile(path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(std::memcmp(Ebc2Asc, g_builtinEbc2Asc, 256), 0);
        EXPECT_NE(ReadLog().find("Could not open translate file \"" + std::string(path) + "\""),
                  std::string::npos);
    }
}

TEST_F(TranslateFile, OnlyTheBeginningOfAHugeFileIsRead) {
    std::string text = "[Ebc2Asc]\n0xC1 0x61\n";
    // Pads the file with comment lines to 3 MiB, so the final line lies beyond the read limit.
    while (text.size() < (3u << 20))
        text += "# padding " + std::string(80, '-') + "\n";
    text += "0xC2 0x62\n";
    LoadTranslateFile(Write(text).c_str());
    EXPECT_EQ(Ebc2Asc[0xC1], 'a');
    EXPECT_EQ(Ebc2Asc[0xC2], 'B') << "a line beyond the limit was read";
    EXPECT_NE(ReadLog().find("the rest is ignored"), std::string::npos);
}

TEST_F(TranslateFile, RegistryValueNamesTheFileAtStartUp) {
    std::string path = Write("[Ebc2Asc]\n0xC1 0x61\n");
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvelle\\Quovera", &key), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "TranslateFile", REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                             static_cast<DWORD>(path.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Startup returns 1, takes the file path from the TranslateFile registry value into
    // g_translateFile and loads that file; g_maxConns comes out as 10.
    ASSERT_EQ(InitHostEngine(nullptr), 1);
    EXPECT_STREQ(g_translateFile, path.c_str());
    EXPECT_EQ(Ebc2Asc[0xC1], 'a');
    EXPECT_EQ(g_maxConns, 10);
}

} // namespace
