#include "profile.h"

#include "atomic_file.h"

#include "captured_diagnostics.h"
#include "captured_stderr.h"
#include "child_process.h"
#include "device_nodes.h"
#include "file_lock.h"
#include "full_disk.h"
#include "no_file_locks.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Texts of megabytes: EXPECT_EQ's report of two that differ takes minutes to make. This one gives their sizes
// and where they first differ, with a few bytes of each from there.
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
    const auto differ = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (differ.first == actual.end() && differ.second == expected.end()) return ::testing::AssertionSuccess();
    const size_t at = static_cast<size_t>(differ.first - actual.begin());
    auto from = [at](const std::string& text) { return ::testing::PrintToString(text.substr(at, 40)); };
    return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                         << " were expected, first differing at byte " << at << ": "
                                         << from(actual) << " instead of " << from(expected);
}

// A test's profiles lie in its own temporary folder, which goes with its process whatever ends it.
TEST(TempProfile, LiesInTheTestsTemporaryFolder) {
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_TRUE(tmp && *tmp);
    TempProfile profile;
    EXPECT_EQ(profile.Dir().rfind(std::string(tmp) + "/qvauth-ini-", 0), 0u) << profile.Dir();
}

class Profile : public ::testing::Test {
  protected:
    void SetUp() override { m_file = m_profile.Path(); }
    void TearDown() override { SetAppProfileName(""); }
    void WriteText(const std::string& text) { m_profile.Write(text); }
    std::string ReadText() { return m_profile.Read(); }
    bool Exists() { return m_profile.Exists(); }
    std::string Get(const char* section, const char* key, const char* defaultValue = "dflt") {
        char buf[4096];
        GetPrivateProfileStringA(section, key, defaultValue, buf, sizeof buf, m_file.c_str());
        return buf;
    }
    TempProfile m_profile;
    std::string m_file;
};

TEST_F(Profile, ReadsValuesAsWindowsDoes) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"[Settings]\nDebug=3\n", "Settings", "Debug", "3"},
        {"[settings]\ndebug=3\n", "SETTINGS", "DEBUG", "3"},
        {"[S]\r\nk=v\r\n", "S", "k", "v"},
        {"[S]\nk=v", "S", "k", "v"},
        {"  [S]  \n  k  =   v w \t\r\n", "S", "k", "v w"},
        {"[S]\nk=v\n", " S ", " k ", "v"},
        {"[S]\nk=\"a b\"\n", "S", "k", "a b"},
        {"[S]\nk='x'\n", "S", "k", "x"},
        {"[S]\nk=\"a\n", "S", "k", "\"a"},
        {"[S]\nk=\xe9\\|\\x;y\n", "S", "k", "\xe9\\|\\x;y"},
        {"[S]\nk=a=b\n", "S", "k", "a=b"},
        {"[S]\nk=\n", "S", "k", ""},
        {"[S]\nk\n", "S", "k", "dflt"},
        {"[S] ; main\nk=1\n", "S", "k", "1"},
        {"k=v\n[S]\n", "S", "k", "dflt"},
        {"[S]\nk=1\nk=2\n[S]\nk=3\n", "S", "k", "1"},
        {"[S]\na=1\n[S]\nb=2\n", "S", "b", "dflt"},
        {"[S]\n;k=1\n", "S", ";k", "1"},
        {"[T]\nk=1\n", "S", "k", "dflt"},
        {"[\xc4]\nk=1\n", "\xe4", "k", "dflt"},
        // A leading UTF-8 byte-order mark is no part of the first section's name.
        {"\xEF\xBB\xBF"
         "[Settings]\r\nScreenRows=30\r\n[Macros]\r\nMacro1=abc\r\n",
         "Settings", "ScreenRows", "30"},
        {"\xEF\xBB\xBF"
         "[Settings]\r\nScreenRows=30\r\n[Macros]\r\nMacro1=abc\r\n",
         "Macros", "Macro1", "abc"},
        {"\xEF\xBB\xBF"
         "k=v\n[S]\n",
         "S", "k", "dflt"},
    };
    for (const auto& c : cases) {
        WriteText(c.text);
        EXPECT_EQ(Get(c.section, c.key), c.expected) << c.text;
    }
}

TEST_F(Profile, DefaultsLengthsAndMissingFile) {
    EXPECT_EQ(Get("S", "k", "def  "), "def");
    EXPECT_EQ(Get("S", "k", nullptr), "");
    EXPECT_FALSE(Exists());
    WriteText("[S]\nk=" + std::string(5000, 'x') + "\n");
    char small[4];
    EXPECT_EQ(GetPrivateProfileStringA("S", "k", "", small, sizeof small, m_file.c_str()), 3u);
    EXPECT_STREQ(small, "xxx");
    SetAppProfileName(m_file);
    EXPECT_EQ(GetAppProfileString("S", "k"), std::string(4095, 'x'));
}

TEST_F(Profile, ReadsIntegers) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"5", 5},   {"-1", -1}, {"+7", 7},         {"  12abc", 12},
        {"abc", 0}, {"", 77},   {"4294967297", 1}, {"\"9\"", 9},
    };
    for (const auto& c : cases) {
        WriteText(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("S", "k", 77, m_file.c_str())), c.expected)
            << c.value;
    }
    EXPECT_EQ(static_cast<int>(GetPrivateProfileIntA("S", "absent", -3, m_file.c_str())), -3);
}

TEST_F(Profile, ListsSectionsKeysAndSectionLines) {
    WriteText("[S]\n a = 1 \nb=2\n\n[T]\n[s]\nc=3\n");
    char buf[64];
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, m_file.c_str()), 4u);
    EXPECT_EQ(std::string(buf, 5), std::string("S\0T\0\0", 5));
    EXPECT_EQ(GetPrivateProfileStringA("s", nullptr, "", buf, sizeof buf, m_file.c_str()), 4u);
    EXPECT_EQ(std::string(buf, 5), std::string("a\0b\0\0", 5));
    EXPECT_EQ(GetPrivateProfileSectionA("S", buf, sizeof buf, m_file.c_str()), 8u);
    EXPECT_EQ(std::string(buf, 9), std::string("a=1\0b=2\0\0", 9));
    // A list that does not fit is cut and still ends with two terminators.
    EXPECT_EQ(GetPrivateProfileSectionA("S", buf, 7, m_file.c_str()), 5u);
    EXPECT_EQ(std::string(buf, 7), std::string("a=1\0b\0\0", 7));
    EXPECT_EQ(GetPrivateProfileSectionA("None", buf, sizeof buf, m_file.c_str()), 0u);
    EXPECT_EQ(buf[0], 0);
    // A byte-order mark before the first header is no part of its name.
    WriteText("\xEF\xBB\xBF[S]\na=1\n[T]\n");
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", buf, sizeof buf, m_file.c_str()), 4u);
    EXPECT_EQ(std::string(buf, 5), std::string("S\0T\0\0", 5));
}

TEST_F(Profile, WritesChangeOnlyTheirLine) {
    struct Case {
        const char* before; // null: no file
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {nullptr, "S", "k", "v", "[S]\nk=v\n"},
        {"; top\n[S]\nA = 1\nB=2\n", "S", "a", "9", "; top\n[S]\nA=9\nB=2\n"},
        {"[S]\nA=1\n\n[T]\nX=1\n", "s", "B", "2", "[S]\nA=1\nB=2\n\n[T]\nX=1\n"},
        {"[S]\nA=1\n", "T", "X", "1", "[S]\nA=1\n\n[T]\nX=1\n"},
        {"[S]\n", "S", "A", "1", "[S]\nA=1\n"},
        {"[S]\r\nA=1\r\n", "S", "B", "2", "[S]\r\nA=1\r\nB=2\r\n"},
        {"[S]\r\nA=1\r\n", "S", "A", "5", "[S]\r\nA=5\r\n"},
        {"[S]\r\nA=1\r\n", "T", "B", "2", "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n"},
        {"[S]\nA=1\nB=2\n", "S", "A", nullptr, "[S]\nB=2\n"},
        {"[S]\nA=1\n[T]\nB=2\n[s]\nC=3\n", "S", nullptr, nullptr, "[T]\nB=2\n"},
        {"[S]\nA =  1\n", "S", "A", "1", "[S]\nA =  1\n"},
        {"[S]\nA=1", "S", "B", "x\ny", "[S]\nA=1\nB=x\n"},
        {"[S]\nk\n", "S", "k", "1", "[S]\nk=1\n"},
        {"[S]\n", "S", "k", "\xe9|\\x\"", "[S]\nk=\xe9|\\x\"\n"},
        // A leading byte-order mark stays where it is; the first section is written in place.
        {"\xEF\xBB\xBF"
         "[S]\r\nA=1\r\n[T]\r\n",
         "S", "A", "2",
         "\xEF\xBB\xBF"
         "[S]\r\nA=2\r\n[T]\r\n"},
        {"\xEF\xBB\xBF"
         "[s]\nA=1\n",
         "S", "B", "2",
         "\xEF\xBB\xBF"
         "[s]\nA=1\nB=2\n"},
        {"\xEF\xBB\xBF", "S", "k", "v",
         "\xEF\xBB\xBF"
         "[S]\nk=v\n"},
    };
    for (const auto& c : cases) {
        std::remove(m_file.c_str());
        if (c.before) WriteText(c.before);
        EXPECT_TRUE(WritePrivateProfileStringA(c.section, c.key, c.value, m_file.c_str()));
        EXPECT_EQ(ReadText(), c.after) << (c.before ? c.before : "(no file)");
    }
}

TEST_F(Profile, WrittenValuesReadBackExactly) {
    const std::string values[] = {"plain", "\xe9\xff\x80", "a\\b|c;d,e", "[x]", "=", "mid\rcr"};
    for (const std::string& v : values) {
        ASSERT_TRUE(WritePrivateProfileStringA("Sec", "Key", v.c_str(), m_file.c_str()));
        EXPECT_EQ(Get("Sec", "Key"), v);
    }
}

TEST_F(Profile, RefusesWhatTheFileCannotHold) {
    WriteText("[S]\nA=1\n");
    EXPECT_FALSE(WritePrivateProfileStringA("S", "a=b", "1", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "a\nb", "1", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("a]b", "k", "1", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA(nullptr, "k", "1", m_file.c_str()));
    EXPECT_EQ(ReadText(), "[S]\nA=1\n");
    // A folder that cannot be made: the write fails and says so.
    std::string blocked = m_file + "/x.ini";
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", blocked.c_str()));
}

TEST_F(Profile, AppProfileNeedsAFile) {
    EXPECT_EQ(static_cast<int>(GetAppProfileInt("S", "k", -2)), -2);
    EXPECT_FALSE(WriteAppProfileInt("S", "k", 1));
    SetAppProfileName(m_file);
    EXPECT_TRUE(WriteAppProfileInt("S", "k", -12));
    EXPECT_TRUE(WriteAppProfileString("S", "t", " padded "));
    EXPECT_EQ(ReadText(), "[S]\nk=-12\nt= padded \n");
    EXPECT_EQ(static_cast<int>(GetAppProfileInt("s", "K", 0)), -12);
    EXPECT_EQ(GetAppProfileString("S", "t"), "padded");
}

TEST_F(Profile, ReadsSeeEveryChangeOfTheFile) {
    // Each change keeps the size, so only the file's identity and times can tell it.
    enum class Change { InPlace, Replaced, Removed, ReplacedAfterAQuietSpell };
    struct Case {
        const char* what;
        Change change;
        const char* expected;
    } cases[] = {
        {"rewritten in place at once", Change::InPlace, "2"},
        {"replaced by another writer at once", Change::Replaced, "3"},
        {"removed", Change::Removed, "dflt"},
        // A copy kept once the file had been still for a while is trusted until the file changes.
        {"replaced after the copy was trusted", Change::ReplacedAfterAQuietSpell, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText("[S]\nk=1\n");
        if (c.change == Change::ReplacedAfterAQuietSpell)
            std::this_thread::sleep_for(std::chrono::milliseconds(3100));
        EXPECT_EQ(Get("S", "k"), "1");
        EXPECT_EQ(Get("S", "k"), "1");
        switch (c.change) {
        case Change::InPlace: WriteText("[S]\nk=2\n"); break;
        case Change::Removed: std::remove(m_file.c_str()); break;
        case Change::Replaced:
        case Change::ReplacedAfterAQuietSpell: {
            std::string other = m_file + ".other";
            std::FILE* f = std::fopen(other.c_str(), "w");
            std::fputs(c.change == Change::Replaced ? "[S]\nk=3\n" : "[S]\nk=4\n", f);
            std::fclose(f);
            ASSERT_EQ(std::rename(other.c_str(), m_file.c_str()), 0);
            break;
        }
        }
        EXPECT_EQ(Get("S", "k"), c.expected);
        std::remove(m_file.c_str());
    }
}

TEST_F(Profile, TwoProcessesWritingOneProfileLoseNoWrite) {
    WriteText("[Common]\nkeep=1\n");
    constexpr int kWriters = 2, kWrites = 400;
    const bool written = RunCopiesAtOnce(
        kWriters,
        [&](int w) {
            bool all = true;
            for (int i = 0; i < kWrites; ++i) {
                std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
                all = WritePrivateProfileStringA(i % 2 ? "Odd" : "Even", key.c_str(), key.c_str(),
                                                 m_file.c_str()) &&
                      all;
            }
            return all;
        },
        std::chrono::seconds(240));
    EXPECT_TRUE(written) << "a write reported failure";
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWrites; ++i) {
            std::string key = "w" + std::to_string(w) + "_" + std::to_string(i);
            if (Get(i % 2 ? "Odd" : "Even", key.c_str()) != key) ++missing;
        }
    EXPECT_EQ(missing, 0) << "of " << kWriters * kWrites << " writes";
    EXPECT_EQ(Get("Common", "keep"), "1");
}

// A copy that keeps the lock while it goes on changing the file is at work, not stuck: a write waits for
// it, however long it takes, instead of going on without the lock after five seconds, when the copy's next
// replacement of the file (made from what it holds, as its lock allows) would drop the write.
TEST_F(Profile, AWriteWaitsForACopyThatKeepsTheLockWhileItWrites) {
    WriteText("[S]\nstart=1\n");
    const std::string folder = m_profile.Dir() + "/sub";
    constexpr auto kHeld = std::chrono::seconds(7);
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    LockHoldingCopy holder(folder, [&] {
        std::string content = ReadText();
        // The copy keeps on writing for kHeld from the moment the write begins to wait.
        char go = 0;
        if (::read(started[0], &go, 1) != 1) return 1;
        const auto end = std::chrono::steady_clock::now() + kHeld;
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            content += "c" + std::to_string(i) + "=1\n";
            const std::string next = folder + "/holder.new";
            std::FILE* f = std::fopen(next.c_str(), "w");
            if (!f || std::fputs(content.c_str(), f) < 0 || std::fclose(f) != 0) return 2;
            if (std::rename(next.c_str(), m_file.c_str()) != 0) return 3;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    });
    CapturedDiagnostics diagnostics;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(started[1], "g", 1), 1);
    EXPECT_TRUE(WritePrivateProfileStringA("S", "mine", "1", m_file.c_str()));
    EXPECT_GE(std::chrono::steady_clock::now() - start, kHeld) << "the write did not wait for the copy";
    EXPECT_EQ(holder.Wait(), 0);
    ::close(started[0]);
    ::close(started[1]);
    EXPECT_EQ(Get("S", "mine"), "1") << "the write was lost";
    EXPECT_EQ(Get("S", "c0"), "1");
    EXPECT_FALSE(diagnostics.Holds("without its lock"));
}

TEST_F(Profile, BatchOfWritesEndsAsOneByOne) {
    const char* const before = "; top\r\n[S]\r\nA=1\r\n\r\n[U]\r\nX=1\r\n";
    const std::vector<ProfileWrite> writes = {
        {"S", "A", "2"},   {"T", "B", "3"}, {"s", " C ", "4"}, {"a]b", "k", "1"},
        {"S", "a=b", "1"}, {"S", "A", "5"}, {"U", "X", "1"},   {"T", "D", "x\ny"},
    };
    WriteText(before);
    for (const ProfileWrite& w : writes)
        WritePrivateProfileStringA(w.section.c_str(), w.key.c_str(), w.value.c_str(), m_file.c_str());
    const std::string oneByOne = ReadText();
    EXPECT_EQ(oneByOne, "; top\r\n[S]\r\nA=5\r\nC=4\r\n\r\n[U]\r\nX=1\r\n\r\n[T]\r\nB=3\r\nD=x\r\n");

    WriteText(before);
    EXPECT_EQ(WritePrivateProfileStrings(writes, m_file.c_str()), 6) << "the two refused names are skipped";
    EXPECT_EQ(ReadText(), oneByOne);
    EXPECT_EQ(Get("T", "B"), "3");

    std::remove(m_file.c_str());
    EXPECT_EQ(WritePrivateProfileStrings({}, m_file.c_str()), 0);
    EXPECT_FALSE(Exists()) << "nothing to write makes no file";
    EXPECT_EQ(WritePrivateProfileStrings({{"S", "k", "v"}}, m_file.c_str()), 1);
    EXPECT_EQ(ReadText(), "[S]\nk=v\n");

    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);
    EXPECT_EQ(WritePrivateProfileStrings({{"S", "k", "w"}}, m_file.c_str()), -1);
    EXPECT_EQ(ReadText(), "[S]\nk=v\n");
    ASSERT_EQ(::chmod(m_file.c_str(), 0644), 0);
}

TEST_F(Profile, SectionIsReplacedInOneWrite) {
    struct Case {
        const char* name;
        const char* before;
        std::string data;
        const char* after;
    } cases[] = {
        {"lines replaced, the parting blank line and other sections kept",
         "; top\n[S]\nA=1\n;note\nB=2\n\n[T]\nA=9\n", std::string("B=3\0C = 4\0\0", 11),
         "; top\n[S]\nB=3\nC = 4\n\n[T]\nA=9\n"},
        {"a missing section is added", "[T]\nA=9\n", std::string("K=v\0\0", 5), "[T]\nA=9\n\n[S]\nK=v\n"},
        {"CR LF kept", "[S]\r\nA=1\r\n[T]\r\n", std::string("A=2\0\0", 5), "[S]\r\nA=2\r\n[T]\r\n"},
        {"an empty list empties the section", "[S]\nA=1\n[T]\nB=2\n", std::string("\0", 1),
         "[S]\n[T]\nB=2\n"},
        {"only the first section of the name", "[S]\nA=1\n[s]\nA=2\n", std::string("A=3\0\0", 5),
         "[S]\nA=3\n[s]\nA=2\n"},
        {"a line break cuts a line, a header or blank is left out", "[S]\nA=1\n",
         std::string("A=2\nB=3\0[X]\0  \0Z=1\0\0", 20), "[S]\nA=2\nZ=1\n"},
        {"the first section after a byte-order mark",
         "\xEF\xBB\xBF"
         "[S]\nA=1\n[T]\nB=2\n",
         std::string("A=2\0\0", 5),
         "\xEF\xBB\xBF"
         "[S]\nA=2\n[T]\nB=2\n"},
    };
    for (const Case& c : cases) {
        WriteText(c.before);
        EXPECT_TRUE(WritePrivateProfileSectionA("S", c.data.c_str(), m_file.c_str())) << c.name;
        EXPECT_EQ(ReadText(), c.after) << c.name;
    }
    // The same lines again: the file is not written at all.
    WriteText("[S]\nA=1\n");
    struct stat before;
    ASSERT_EQ(::stat(m_file.c_str(), &before), 0);
    EXPECT_TRUE(WritePrivateProfileSectionA("S", std::string("A=1\0\0", 5).c_str(), m_file.c_str()));
    struct stat after;
    ASSERT_EQ(::stat(m_file.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(WritePrivateProfileSectionA("a]b", "K=v\0", m_file.c_str()));
    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileSectionA("S", std::string("A=2\0\0", 5).c_str(), m_file.c_str()));
    ASSERT_EQ(::chmod(m_file.c_str(), 0644), 0);
    EXPECT_EQ(ReadText(), "[S]\nA=1\n");

    // Through the application profile, with lines longer than a string read returns.
    SetAppProfileName(m_file);
    std::vector<std::string> lines = {"Long=" + std::string(6000, 'x'), "", "Short=1"};
    EXPECT_TRUE(WriteAppProfileSection("S", lines));
    lines.erase(lines.begin() + 1);
    EXPECT_EQ(GetAppProfileSection("S"), lines);
}

TEST_F(Profile, ATemporaryFileOfAKilledWriteIsNotReadAndGoesWithTheNextWrite) {
    WriteText("[S]\nA=1\n");
    // What a write killed between its temporary file and the rename leaves beside the profile.
    const std::string stale = m_file + ".tmpQ3xZ9a";
    {
        std::FILE* f = std::fopen(stale.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("[S]\nA=half", f);
        std::fclose(f);
    }
    const std::string other = m_file + ".tmp-notes";
    std::fclose(std::fopen(other.c_str(), "w"));
    EXPECT_EQ(Get("S", "A"), "1");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "B", "2", m_file.c_str()));
    EXPECT_NE(::access(stale.c_str(), F_OK), 0) << "the stale temporary file is gone";
    EXPECT_EQ(::access(other.c_str(), F_OK), 0) << "a file of another name stays";
    EXPECT_EQ(ReadText(), "[S]\nA=1\nB=2\n");
    std::remove(other.c_str());
}

// The clean-up of killed writes must not take the temporary file of a write still under way: not of
// another copy of the program, nor of another user of a shared folder, whose writes need not wait for ours.
TEST_F(Profile, AWriteInProgressKeepsItsTemporaryFileWhileAnotherWriteOfTheFileIsMade) {
    WriteText("[S]\nA=1\n");
    const std::string folder = m_profile.Dir() + "/sub";
    const std::string large = "[S]\nA=large\n" + std::string(16u << 20, ';') + "\n";
    auto temporaryOf = [&]() {
        std::string found;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name).rfind("profile.ini.tmp", 0) == 0) found = e->d_name;
            ::closedir(d);
        }
        return found;
    };
    // A round whose write ends before it is caught in the middle is made again.
    constexpr int kRounds = 3;
    int rounds = 0;
    for (int attempt = 0; rounds < kRounds && attempt < 30; ++attempt) {
        SCOPED_TRACE(attempt);
        std::fflush(nullptr);
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) ::_exit(WriteFileAtomically(m_file, large) ? 0 : 1);
        // The large write is held while its temporary file exists and holds bytes (it is past its start).
        bool caught = false, ended = false;
        int status = 0;
        while (!caught && !ended) {
            struct stat st;
            const std::string temporary = temporaryOf();
            if (!temporary.empty() && ::stat((folder + "/" + temporary).c_str(), &st) == 0 &&
                st.st_size > 0) {
                ::kill(writer, SIGSTOP);
                ASSERT_EQ(::waitpid(writer, &status, WUNTRACED), writer);
                caught = WIFSTOPPED(status) && !temporaryOf().empty();
                if (!caught) ::kill(writer, SIGCONT);
                break;
            }
            ended = ::waitpid(writer, &status, WNOHANG) == writer;
        }
        if (caught) {
            EXPECT_TRUE(WriteFileAtomically(m_file, "[S]\nA=small\n"));
            EXPECT_FALSE(temporaryOf().empty()) << "the running write's temporary file was removed";
            ::kill(writer, SIGCONT);
        }
        if (!ended) {
            ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the large write failed";
        if (caught) {
            EXPECT_EQ(Get("S", "A"), "large") << "the write that ended last is what the file holds";
            EXPECT_EQ(temporaryOf(), "") << "nothing was left beside the file";
            ++rounds;
        }
        WriteText("[S]\nA=1\n");
    }
    EXPECT_EQ(rounds, kRounds) << "the large write was not caught in the middle often enough";
}

TEST_F(Profile, ReadOnlyFileIsNotWritten) {
    const std::string text = "[S]\nA=1\n";
    WriteText(text);
    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "2", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", "B", "2", m_file.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("S", nullptr, nullptr, m_file.c_str()));
    EXPECT_EQ(ReadText(), text);
    struct stat st;
    ASSERT_EQ(::stat(m_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(Get("S", "A"), "1");
    ASSERT_EQ(::chmod(m_file.c_str(), 0644), 0);
    EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "2", m_file.c_str()));
    EXPECT_EQ(ReadText(), "[S]\nA=2\n");
}

TEST_F(Profile, PathsThatAreNoFileReturnAtOnce) {
    const std::string fifo = m_profile.Dir() + "/fifo.ini";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_profile.Dir() + "/folder.ini";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string zero = TestZeroDevice(m_profile.Dir());
    const std::string random = TestRandomDevice(m_profile.Dir());
    const char* paths[] = {zero.c_str(), random.c_str(), fifo.c_str(), folder.c_str()};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        CapturedDiagnostics diagnostics;
        struct stat before;
        ASSERT_EQ(::stat(path, &before), 0);
        // A read of a device or a pipe that never ends would never come back; a generous bound shows it does.
        auto start = std::chrono::steady_clock::now();
        char buf[64];
        EXPECT_EQ(GetPrivateProfileStringA("S", "k", "dflt", buf, sizeof buf, path), 4u);
        EXPECT_STREQ(buf, "dflt");
        EXPECT_EQ(GetPrivateProfileIntA("S", "k", 7, path), 7u);
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", path));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        struct stat after;
        ASSERT_EQ(::stat(path, &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "the path was replaced";
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_TRUE(diagnostics.Holds("is not a regular file"));
    }
}

TEST_F(Profile, OversizedProfileIsReadInPartAndNotWritten) {
    // 20 MB: settings at the start, then lines of padding, then a value that lies beyond what is read.
    std::string text = "[Settings]\nDebug=3\n[Padding]\n";
    const std::string pad = "p=" + std::string(98, 'x') + "\n";
    while (text.size() < (20u << 20))
        text += pad;
    text += "[Late]\nk=late\n";
    WriteText(text);
    CapturedDiagnostics diagnostics;
    EXPECT_EQ(GetPrivateProfileIntA("Settings", "Debug", 0, m_file.c_str()), 3u);
    EXPECT_EQ(Get("Late", "k"), "dflt");
    EXPECT_TRUE(diagnostics.Holds("is larger than"));
    EXPECT_FALSE(WritePrivateProfileStringA("Settings", "Debug", "4", m_file.c_str()));
    EXPECT_TRUE(SameBytes(ReadText(), text)) << "the file was changed";
}

TEST_F(Profile, OverlongLineIsReadInPartAndKeptWhole) {
    const std::string longValue(1u << 20, 'v');
    const std::string text = "[S]\na=1\nlong=" + longValue + "\nb=2\n";
    WriteText(text);
    CapturedDiagnostics diagnostics;
    char buf[1u << 16];
    DWORD n = GetPrivateProfileStringA("S", "long", "", buf, sizeof buf, m_file.c_str());
    EXPECT_GE(n, APP_PROFILE_VALUE_MAX);
    EXPECT_LT(n, 10000u);
    EXPECT_EQ(std::string(buf), longValue.substr(0, n));
    EXPECT_EQ(Get("S", "b"), "2");
    EXPECT_TRUE(diagnostics.Holds("line 3"));
    EXPECT_TRUE(WritePrivateProfileStringA("S", "a", "9", m_file.c_str()));
    EXPECT_TRUE(SameBytes(ReadText(), "[S]\na=9\nlong=" + longValue + "\nb=2\n"));
}

TEST_F(Profile, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
    const std::string real = m_profile.Dir() + "/real";
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((m_profile.Dir() + "/sub").c_str(), 0700), 0);
    struct stat st0;
    struct Case {
        const char* name;
        const char* link; // what the profile's link holds; null: the target's full path
        const char* target;
        bool targetExists;
    } cases[] = {
        {"relative", "../real/profile.ini", "profile.ini", true},
        {"absolute", nullptr, "profile.ini", true},
        {"not there yet", "../real/later.ini", "later.ini", false},
        {"chain", "hop.ini", "profile.ini", true},
    };
    const std::string hop = m_profile.Dir() + "/sub/hop.ini";
    ASSERT_EQ(::symlink("../real/profile.ini", hop.c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string targetPath = real + "/" + c.target;
        std::remove(targetPath.c_str());
        if (c.targetExists) {
            std::FILE* f = std::fopen(targetPath.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs("[S]\nA=1\n", f);
            std::fclose(f);
            ASSERT_EQ(::chmod(targetPath.c_str(), 0640), 0);
        }
        ASSERT_EQ(::symlink(c.link ? c.link : targetPath.c_str(), m_file.c_str()), 0);

        EXPECT_TRUE(WritePrivateProfileStringA("S", "B", "2", m_file.c_str()));
        EXPECT_EQ(WritePrivateProfileStrings({{"S", "C", "3"}}, m_file.c_str()), 1);
        struct stat st;
        ASSERT_EQ(::lstat(m_file.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
        std::ifstream in(targetPath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), c.targetExists ? "[S]\nA=1\nB=2\nC=3\n" : "[S]\nB=2\nC=3\n");
        EXPECT_EQ(Get("S", "C"), "3");
        ASSERT_EQ(::stat(targetPath.c_str(), &st), 0);
        if (c.targetExists) {
            EXPECT_EQ(st.st_mode & 0777, 0640u);
        }
        std::remove(m_file.c_str());
    }
    ASSERT_EQ(::lstat(hop.c_str(), &st0), 0);
    EXPECT_TRUE(S_ISLNK(st0.st_mode)) << "a link on the way was replaced";
    // Nothing was left beside either name: no temporary file, no plain copy.
    auto names = [](const std::string& folder) {
        std::vector<std::string> found;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.') found.push_back(e->d_name);
            ::closedir(d);
        }
        std::sort(found.begin(), found.end());
        std::string listing;
        for (const std::string& name : found)
            listing += name + " ";
        return listing;
    };
    EXPECT_EQ(names(real), "later.ini profile.ini ");
    EXPECT_EQ(names(m_profile.Dir() + "/sub"), "hop.ini ");
    ASSERT_EQ(::symlink("loop.ini", m_file.c_str()), 0);
    ASSERT_EQ(::symlink("profile.ini", (m_profile.Dir() + "/sub/loop.ini").c_str()), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "B", "2", m_file.c_str())) << "a loop of links";
}

// Another copy, or another user of a shared folder, keeps the lock of the profile's folder. A save makes
// many writes; it waits for the lock once, then goes on without it, and loses none of its values.
TEST_F(Profile, ASaveWaitsForAHeldLockOnce) {
    const std::string real = m_profile.Dir() + "/real";
    ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((m_profile.Dir() + "/sub").c_str(), 0700), 0);
    constexpr int kWrites = 20;
    struct Case {
        const char* name;
        bool throughLink; // the profile is a link into the locked folder: the target's folder is locked
    } cases[] = {{"the profile's folder", false}, {"the folder a link leads to", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string lockedFolder = c.throughLink ? real : m_profile.Dir() + "/sub";
        if (c.throughLink) {
            ASSERT_EQ(::symlink("../real/profile.ini", m_file.c_str()), 0);
        }
        HeldFolderLock held(lockedFolder);
        CapturedDiagnostics diagnostics;
        const auto start = std::chrono::steady_clock::now();
        {
            SettingsSaveScope save;
            for (int i = 0; i < kWrites; ++i) {
                const std::string key = "k" + std::to_string(i);
                EXPECT_TRUE(WritePrivateProfileStringA("S", key.c_str(), key.c_str(), m_file.c_str()));
            }
            EXPECT_EQ(WritePrivateProfileStrings({{"T", "batch", "1"}}, m_file.c_str()), 1);
        }
        // One wait of five seconds; one for each write would be more than a minute and a half.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(45));
        EXPECT_EQ(diagnostics.Count("is written without its lock"), 1);
        for (int i = 0; i < kWrites; ++i) {
            const std::string key = "k" + std::to_string(i);
            EXPECT_EQ(Get("S", key.c_str()), key);
        }
        EXPECT_EQ(Get("T", "batch"), "1");
        std::remove(m_file.c_str());
        std::remove((real + "/profile.ini").c_str());
    }
}

// The saves of one close share one wait for a lock that another copy keeps: the first save waits, and
// once its wait has run out the next one goes on at once (two waits made the close twice as long). A wait
// ends at once, as if it had run out, when the program is told to end meanwhile.
TEST_F(Profile, TheSavesOfOneCloseWaitForAHeldLockOnce) {
    const std::string folder = m_profile.Dir() + "/sub";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    {
        HeldFolderLock held(folder);
        CapturedDiagnostics diagnostics;
        {
            LockWaitBudget close;
            for (const char* key : {"frame", "recent"}) {
                SettingsSaveScope save;
                EXPECT_TRUE(WritePrivateProfileStringA("S", key, "1", m_file.c_str()));
            }
        }
        EXPECT_EQ(diagnostics.Count("is written without its lock"), 1) << "the close waited twice";
        EXPECT_EQ(Get("S", "frame"), "1");
        EXPECT_EQ(Get("S", "recent"), "1");
    }

    // A copy that goes on writing for half a minute: the wait ends at the end signal, not with the copy.
    static std::atomic<bool> s_ended;
    s_ended = false;
    SetLockWaitEnd([] { return s_ended.load(); });
    RewritingCopy writer(folder, m_file, std::string(), 300);
    std::thread signal([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        s_ended = true;
    });
    CapturedDiagnostics diagnostics;
    EXPECT_TRUE(WritePrivateProfileStringA("S", "end", "1", m_file.c_str()));
    signal.join();
    // Waited to the copy's end, the write would have found the lock free and said nothing.
    EXPECT_EQ(diagnostics.Count("is written without its lock"), 1);
    // After the signal no write waits.
    EXPECT_TRUE(WritePrivateProfileStringA("S", "after", "1", m_file.c_str()));
    EXPECT_EQ(diagnostics.Count("is written without its lock"), 2);
    SetLockWaitEnd(nullptr);
}

// The close's one budget counts every wait, also one that ended with the lock: after a first save waited
// most of the budget for a copy that then let go, the next save waits only what is left. (Given a budget
// of its own, the second would have waited for the second copy to end, and found the lock free.)
TEST_F(Profile, TheCloseBudgetCountsAWaitThatGotTheLock) {
    const std::string folder = m_profile.Dir() + "/sub";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    CapturedDiagnostics diagnostics;
    LockWaitBudget close(std::chrono::seconds(10));
    {
        // Six seconds of writes, then the lock goes: the first save, which writes at its end, gets it.
        RewritingCopy first(folder, m_file, std::string(), 60);
        SettingsSaveScope save;
        EXPECT_TRUE(WritePrivateProfileStringA("S", "frame", "1", m_file.c_str()));
        EXPECT_TRUE(save.Commit());
    }
    EXPECT_EQ(diagnostics.Count("is written without its lock"), 0) << "the first save got the lock";
    // Another six seconds of writes, longer than the four seconds left.
    RewritingCopy second(folder, m_file, std::string(), 60);
    {
        SettingsSaveScope save;
        EXPECT_TRUE(WritePrivateProfileStringA("S", "recent", "1", m_file.c_str()));
        EXPECT_TRUE(save.Commit());
    }
    EXPECT_EQ(diagnostics.Count("is written without its lock"), 1)
        << "the second save waited past the close's budget";
}

// Whoever the program has tell of a wait for another copy's lock hears of each wait twice, once it has
// lasted a moment and when it is over, however it ends: the lock came, the wait ran out, the program is to
// end. A write that finds the lock free, that gets it within a few milliseconds, or that is to go on at once
// tells nothing.
TEST_F(Profile, AWaitForALockIsToldWhenItBeginsAndWhenItIsOver) {
    const std::string folder = m_profile.Dir() + "/sub";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    static std::vector<bool> s_told;
    static std::atomic<bool> s_ended;
    s_ended = false;
    SetLockWaitEnd([] { return s_ended.load(); });
    const LockWaitNotice before = SetLockWaitNotice([](bool waiting) { s_told.push_back(waiting); });
    enum class Other {
        None,
        KeepsTheLockForAMoment,
        WritesForASecond,
        KeepsTheLock,
        KeepsTheLockAsTheProgramEnds
    };
    const struct {
        Other other;
        const char* name;
        std::vector<bool> told;
    } cases[] = {
        {Other::None, "the lock is free", {}},
        {Other::KeepsTheLockForAMoment, "the lock comes within milliseconds", {}},
        {Other::WritesForASecond, "the lock comes once the other copy is done", {true, false}},
        {Other::KeepsTheLock, "the wait runs out", {true, false}},
        {Other::KeepsTheLockAsTheProgramEnds, "the program is to end", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s_told.clear();
        s_ended = c.other == Other::KeepsTheLockAsTheProgramEnds;
        std::unique_ptr<RewritingCopy> writer;
        std::unique_ptr<HeldFolderLock> held;
        std::unique_ptr<LockHoldingCopy> brief;
        if (c.other == Other::KeepsTheLockForAMoment)
            brief = std::make_unique<LockHoldingCopy>(folder, [] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                return 0;
            });
        if (c.other == Other::WritesForASecond)
            writer = std::make_unique<RewritingCopy>(folder, m_file, "", 10);
        if (c.other == Other::KeepsTheLock || c.other == Other::KeepsTheLockAsTheProgramEnds)
            held = std::make_unique<HeldFolderLock>(folder);
        CapturedDiagnostics diagnostics;
        EXPECT_TRUE(WritePrivateProfileStringA("S", "k", c.name, m_file.c_str()));
        EXPECT_EQ(s_told, c.told);
        EXPECT_EQ(Get("S", "k"), c.name);
    }
    SetLockWaitNotice(before);
    SetLockWaitEnd(nullptr);
}

// A save scope collects its writes and replaces the file once, at its end, under one lock: reads in the
// scope see the writes at once, the file holds none of them until the end, what another copy wrote to the
// file meanwhile stays, and a crash in the middle leaves the old settings whole.
TEST_F(Profile, ASaveScopeReplacesTheFileOnceAtItsEnd) {
    const std::string before = "[S]\nA=1\n\n[T]\nX=1\n";
    WriteText(before);
    {
        SettingsSaveScope save;
        for (int i = 0; i < 40; ++i) {
            const std::string key = "k" + std::to_string(i);
            EXPECT_TRUE(
                WritePrivateProfileStringA("S", key.c_str(), std::to_string(i).c_str(), m_file.c_str()));
        }
        EXPECT_TRUE(
            WritePrivateProfileSectionA("T", std::string("X=2\0Y=3\0\0", 10).c_str(), m_file.c_str()));
        EXPECT_TRUE(WritePrivateProfileStringA("S", "A", nullptr, m_file.c_str()));
        EXPECT_EQ(WritePrivateProfileStrings({{"U", "b", "1"}}, m_file.c_str()), 1);
        EXPECT_EQ(Get("S", "k39"), "39");
        EXPECT_EQ(Get("T", "Y"), "3");
        EXPECT_EQ(Get("S", "A"), "dflt");
        EXPECT_EQ(Get("U", "b"), "1");
        EXPECT_EQ(ReadText(), before) << "the file was written before the save's end";
        // Another copy changes the file meanwhile.
        WriteText("[S]\nA=1\n\n[T]\nX=1\n\n[Other]\nmine=1\n");
        EXPECT_TRUE(save.Commit());
        EXPECT_TRUE(save.FailureText().empty());
    }
    std::string expected = "[S]\n";
    for (int i = 0; i < 40; ++i)
        expected += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    expected += "\n[T]\nX=2\nY=3\n\n[Other]\nmine=1\n\n[U]\nb=1\n";
    EXPECT_EQ(ReadText(), expected);

    // A copy killed in the middle of its save.
    WriteText(before);
    EXPECT_EQ(RunInChild(
                  [&] {
                      SettingsSaveScope save;
                      for (int i = 0; i < 20; ++i)
                          WritePrivateProfileStringA("S", "k", std::to_string(i).c_str(), m_file.c_str());
                      ::_exit(7);
                      return 0;
                  },
                  std::chrono::seconds(60)),
              7);
    EXPECT_EQ(ReadText(), before) << "the killed save left part of its writes";
}

// What the program writes it reads back whole: a save that would take the profile past the size that a
// read takes in is refused, the old file stays, and the log and the user are told once. A save that is made
// after it ends that fault: the next one that would grow the profile too far is told again.
TEST_F(Profile, AProfileAtItsSizeLimitIsNeverWrittenPastIt) {
    constexpr size_t kLimit = 4u << 20;
    std::string text = "[S]\nA=1\n[Pad]\n";
    const std::string pad = "p=" + std::string(98, 'x') + "\n";
    const std::string last = "[Last]\nk=end\n";
    while (text.size() + pad.size() + last.size() <= kLimit)
        text += pad;
    text += std::string(kLimit - text.size() - last.size() - 1, ';') + "\n" + last;
    ASSERT_EQ(text.size(), kLimit);
    WriteText(text);
    CapturedDiagnostics diagnostics;
    EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "2", m_file.c_str())) << "a change that keeps the size";
    text.replace(text.find("A=1"), 3, "A=2");
    EXPECT_TRUE(SameBytes(ReadText(), text));
    // A write outside a save has no user to tell; the first save that fails tells.
    EXPECT_FALSE(WritePrivateProfileStringA("S", "grown", std::string(100, 'g').c_str(), m_file.c_str()));
    EXPECT_TRUE(SameBytes(ReadText(), text)) << "the old file did not stay";
    auto saveGrown = [&](const char* value) {
        SettingsSaveScope save;
        EXPECT_TRUE(WritePrivateProfileStringA("S", "grown", value, m_file.c_str()));
        EXPECT_FALSE(save.Commit());
        EXPECT_NE(save.FailureReason().find("4 MB"), std::string::npos) << save.FailureReason();
        return save.FailureText();
    };
    EXPECT_NE(saveGrown("1").find("4 MB"), std::string::npos) << "the user was not told";
    EXPECT_EQ(saveGrown("2"), "") << "the user was told a second time";
    EXPECT_EQ(diagnostics.Count("would grow"), 1);
    EXPECT_TRUE(SameBytes(ReadText(), text));
    EXPECT_EQ(Get("Last", "k"), "end") << "the profile is no longer read whole";

    {
        SettingsSaveScope save;
        EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "3", m_file.c_str()));
        EXPECT_TRUE(save.Commit()) << "a save that keeps the size";
    }
    text.replace(text.find("A=2"), 3, "A=3");
    EXPECT_NE(saveGrown("3").find("4 MB"), std::string::npos) << "the fresh fault was not told";
    EXPECT_EQ(diagnostics.Count("would grow"), 2) << "the fresh fault was not logged";
    EXPECT_TRUE(SameBytes(ReadText(), text));
}

// A profile put there larger than what a read takes in (by hand, by another program) is met by every read
// and save of a run; the log says so once, and the user is told at the first save. Once the profile has
// been mended, the same fault made again is told again.
TEST_F(Profile, AnOversizedProfileIsLoggedOnceARun) {
    std::string text = "[Settings]\nDebug=3\n[Padding]\n";
    while (text.size() <= (4u << 20))
        text += "p=" + std::string(98, 'x') + "\n";
    WriteText(text);
    CapturedDiagnostics diagnostics;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(GetPrivateProfileIntA("Settings", "Debug", 0, m_file.c_str()), 3u);
            SettingsSaveScope save;
            EXPECT_FALSE(WritePrivateProfileStringA("Settings", "Debug", "4", m_file.c_str()));
            EXPECT_FALSE(save.Commit());
            EXPECT_EQ(save.FailureText().find("cannot be read whole") != std::string::npos, i == 0)
                << save.FailureText();
            // What is kept is read again, as after a change of the file.
            WritePrivateProfileStringA(nullptr, nullptr, nullptr, m_file.c_str());
        }
        EXPECT_EQ(diagnostics.Count("is larger than 4194304 bytes"), round + 1);
        EXPECT_TRUE(SameBytes(ReadText(), text));
        // Mended from outside, and a save is made; then made too large again.
        WriteText("[Settings]\nDebug=3\n");
        EXPECT_TRUE(WritePrivateProfileStringA("Settings", "Other", "1", m_file.c_str()));
        WriteText(text);
    }
}

// A file system where flock fails (NFS without its lock service: ENOLCK; others: EOPNOTSUPP, ENOSYS) takes
// the profile's writes without the locks, and nothing is left beside the file. A save that fails there for
// a reason of its own says that reason.
TEST_F(Profile, AFileSystemWithoutLocksTakesTheWritesWithoutThem) {
    const std::string folder = m_profile.Dir() + "/sub";
    auto leftovers = [&] {
        std::vector<std::string> found;
        if (DIR* d = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(d))
                if (std::string(e->d_name).rfind("profile.ini.tmp", 0) == 0) found.push_back(e->d_name);
            ::closedir(d);
        }
        return found;
    };
    const std::string saved = "[S]\nA=2\nB=3\n\n[T]\nc=4\n";
    for (int error : {ENOLCK, EOPNOTSUPP, ENOSYS}) {
        SCOPED_TRACE(std::strerror(error));
        WriteText("[S]\nA=1\n");
        CapturedDiagnostics diagnostics;
        {
            NoFileLocks noLocks(error);
            EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "2", m_file.c_str()));
            SettingsSaveScope save;
            EXPECT_TRUE(WritePrivateProfileStringA("S", "B", "3", m_file.c_str()));
            EXPECT_EQ(WritePrivateProfileStrings({{"T", "c", "4"}}, m_file.c_str()), 1);
            EXPECT_TRUE(save.Commit()) << save.FailureReason();
        }
        EXPECT_EQ(ReadText(), saved);
        EXPECT_EQ(leftovers(), std::vector<std::string>());
        // Said once a run, not at each of the writes.
        EXPECT_EQ(diagnostics.Count(std::string("without its lock (") + std::strerror(error) + ")"), 1);
        {
            NoFileLocks noLocks(error);
            FullDisk full(8);
            SettingsSaveScope save;
            EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "5", m_file.c_str()));
            EXPECT_FALSE(save.Commit());
            EXPECT_NE(save.FailureText().find(std::strerror(EFBIG)), std::string::npos) << save.FailureText();
        }
        EXPECT_EQ(diagnostics.Count(std::string("could not be written (") + std::strerror(EFBIG) + ")"), 1);
        EXPECT_EQ(ReadText(), saved);
        EXPECT_EQ(leftovers(), std::vector<std::string>()) << "the failed save left its temporary file";
    }
}

// A save that fails with no one to tell (an end signal, the end of the desktop session) says why in the
// log; unless the log file took the line, on standard error, also for a fault the user was told of before.
TEST_F(Profile, ASaveWithNoOneToTellSaysItsFailureOnStandardErrorUnlessTheLogTookIt) {
    const std::string text = "[S]\nA=1\n[Pad]\np=" + std::string(8000, 'x') + "\n";
    WriteText(text);
    const std::string fullDisk =
        "qvauth: The settings could not be saved to \"" + m_file + "\": " + std::strerror(EFBIG) + ".\n";
    enum class Log { kNone, kFails, kTakes };
    for (Log log : {Log::kNone, Log::kFails, Log::kTakes}) {
        SCOPED_TRACE(log == Log::kNone    ? "no log"
                     : log == Log::kFails ? "the log fails"
                                          : "the log takes it");
        std::optional<CapturedDiagnostics> diagnostics;
        if (log != Log::kNone)
            diagnostics.emplace(log == Log::kTakes ? CapturedDiagnostics::kLogTakes
                                                   : CapturedDiagnostics::kLogFails);
        CapturedStandardError standardError;
        {
            FullDisk full(4096);
            SettingsSaveScope save;
            EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "2", m_file.c_str()));
            EXPECT_FALSE(EndSaveWithoutUser(save));
        }
        EXPECT_EQ(standardError.Text(), log == Log::kTakes ? "" : fullDisk);
        if (diagnostics) {
            EXPECT_TRUE(diagnostics->Holds("could not be written"));
        }
    }
    // A read-only profile, told of in a box at a save before.
    ASSERT_EQ(::chmod(m_file.c_str(), 0444), 0);
    {
        SettingsSaveScope told;
        EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "3", m_file.c_str()));
        EXPECT_FALSE(told.Commit());
        EXPECT_NE(told.FailureText(), "");
    }
    CapturedStandardError standardError;
    {
        SettingsSaveScope save;
        EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "4", m_file.c_str()));
        EXPECT_FALSE(EndSaveWithoutUser(save));
        EXPECT_EQ(save.FailureText(), "") << "told before";
    }
    EXPECT_EQ(standardError.Text(),
              "qvauth: The settings could not be saved: the profile \"" + m_file + "\" is read-only.\n");
    ASSERT_EQ(::chmod(m_file.c_str(), 0644), 0);
    EXPECT_EQ(ReadText(), text);
}

// A save onto a full disk keeps the old file whole and says so: in the log always, and to the user of a
// save scope; a later save that fits is made.
TEST_F(Profile, ASaveOntoAFullDiskFailsAndSaysSo) {
    const std::string text = "[S]\nA=1\n[Pad]\np=" + std::string(8000, 'x') + "\n";
    WriteText(text);
    CapturedDiagnostics diagnostics;
    {
        FullDisk full(4096);
        EXPECT_FALSE(WritePrivateProfileStringA("S", "A", "2", m_file.c_str()));
        SettingsSaveScope save;
        EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "3", m_file.c_str()));
        EXPECT_FALSE(save.Commit());
        EXPECT_NE(save.FailureText().find("could not be saved"), std::string::npos) << save.FailureText();
        EXPECT_NE(save.FailureText().find(m_file), std::string::npos) << save.FailureText();
    }
    EXPECT_EQ(diagnostics.Count("could not be written"), 2);
    EXPECT_EQ(ReadText(), text);
    EXPECT_EQ(Get("S", "A"), "1");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "4", m_file.c_str())) << "room again";
    EXPECT_EQ(Get("S", "A"), "4");
}

} // namespace
