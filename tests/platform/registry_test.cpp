#include "registry.h"

#include "captured_diagnostics.h"
#include "child_process.h"
#include "device_nodes.h"
#include "engine.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

namespace {

class Registry : public ::testing::Test {
  protected:
    void SetUp() override { setenv("QVAUTH_REGISTRY_FILE", (m_dir + "/sub/registry").c_str(), 1); }
    void TearDown() override { unsetenv("QVAUTH_REGISTRY_FILE"); }
    void Set(HKEY root, const char* key, const char* name, const std::string& value) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(root, key, &k), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(k, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    std::string FileText() {
        std::ifstream in(RegistryFilePath(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TempProfile m_folder; // a fresh folder under the process's TMPDIR, removed with the test
    const std::string m_dir = m_folder.Dir();
};

// What a test writes stays in the temporary folder its process was given, which goes with the process.
TEST_F(Registry, FileLiesInTheTestsTemporaryFolder) {
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_TRUE(tmp && *tmp);
    EXPECT_EQ(RegistryFilePath().rfind(std::string(tmp) + "/", 0), 0u) << RegistryFilePath();
}

TEST_F(Registry, ValuesSurviveInTheFileAndKeyNamesIgnoreCase) {
    Set(HKEY_CURRENT_USER, "SOFTWARE\\Corvelle\\Tov", "IniFileName", "/home/u/my \\ profile.ini");
    EXPECT_EQ(RegistryFilePath(), m_dir + "/sub/registry");
    char buf[260];
    EXPECT_EQ(ReadUserRegistryValue("software\\corvelle\\TOV", "IniFileName", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/home/u/my \\ profile.ini");
    std::ifstream in(RegistryFilePath());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("[HKEY_CURRENT_USER\\SOFTWARE\\Corvelle\\Tov]"), std::string::npos);
}

TEST_F(Registry, ResultCodes) {
    Set(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvelle\\Quovera", "TranslateFile", std::string(40, 'p'));
    HKEY key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nobody", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvelle\\Quovera", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    BYTE small[8];
    DWORD size = sizeof small;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "TranslateFile", &type, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 41u);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", &type, small, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    char buf[8];
    std::memset(buf, 'z', sizeof buf);
    EXPECT_EQ(ReadRegistryValue("SOFTWARE\\Corvelle\\Quovera", "TranslateFile", buf, sizeof buf,
                                HKEY_LOCAL_MACHINE),
              ERROR_MORE_DATA);
    EXPECT_STREQ(buf, "") << "a value that does not fit leaves a terminated empty text";
    EXPECT_EQ(ReadRegistryValue("SOFTWARE\\Corvelle\\Quovera", "Nope", buf, sizeof buf, HKEY_LOCAL_MACHINE),
              ERROR_FILE_NOT_FOUND);
}

TEST_F(Registry, OnlyTextValuesAreRead) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Corvelle\\Tov", &key), ERROR_SUCCESS);
    DWORD number = 0x41414141;
    ASSERT_EQ(RegSetValueExA(key, "LogFile", REG_DWORD, reinterpret_cast<BYTE*>(&number), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    char buf[16];
    EXPECT_EQ(ReadUserRegistryValue("SOFTWARE\\Corvelle\\Tov", "LogFile", buf, sizeof buf),
              ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(buf, "");
}

TEST_F(Registry, DeleteKeyRemovesItsSubkeys) {
    Set(HKEY_CLASSES_ROOT, ".tov", "", "tovfile");
    Set(HKEY_CLASSES_ROOT, "tovfile\\shell\\open\\command", "", "/usr/bin/qvauth");
    Set(HKEY_CLASSES_ROOT, "tovfileX", "", "other");
    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "tovfile"), ERROR_SUCCESS);
    HKEY key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "tovfile\\shell\\open\\command", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "tovfileX", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    char buf[32];
    EXPECT_EQ(ReadRegistryValue(".tov", "", buf, sizeof buf, HKEY_CLASSES_ROOT), 0);
    EXPECT_STREQ(buf, "tovfile");
}

// Two copies of the program (the launch-file registration at each start, a setting written meanwhile)
// change the file at once: each change is made from what the other wrote.
TEST_F(Registry, TwoProcessesChangingTheFileLoseNoValue) {
    Set(HKEY_CURRENT_USER, "SOFTWARE\\Corvelle\\Tov", "IniFileName", "/home/u/tov.ini");
    constexpr int kWriters = 2, kWrites = 150;
    const bool written = RunCopiesAtOnce(
        kWriters,
        [&](int w) {
            bool all = true;
            for (int i = 0; i < kWrites; ++i) {
                const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
                HKEY key;
                all =
                    RegCreateKeyExA(HKEY_CLASSES_ROOT, i % 2 ? "odd" : "even", &key) == ERROR_SUCCESS && all;
                all = RegSetValueExA(key, name.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                     static_cast<DWORD>(name.size() + 1)) == ERROR_SUCCESS &&
                      all;
                RegCloseKey(key);
            }
            return all;
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(written) << "a write reported failure";
    int missing = 0;
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = "w" + std::to_string(w) + "_" + std::to_string(i);
            char buf[32];
            if (ReadRegistryValue(i % 2 ? "odd" : "even", name.c_str(), buf, sizeof buf, HKEY_CLASSES_ROOT) !=
                    ERROR_SUCCESS ||
                name != buf)
                ++missing;
        }
    EXPECT_EQ(missing, 0) << "of " << kWriters * kWrites << " values";
    char buf[64];
    EXPECT_EQ(ReadUserRegistryValue("SOFTWARE\\Corvelle\\Tov", "IniFileName", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/home/u/tov.ini");
}

// A registry file at a pipe, a device or a folder reads as an empty registry, at once, and is not
// replaced. Each case runs in a child with a deadline: a call that hangs, or reads without end, fails it.
TEST_F(Registry, PathsThatAreNoFileAreNeitherReadNorReplaced) {
    const std::string fifo = m_dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_dir + "/folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    for (const std::string& path : {fifo, TestZeroDevice(m_dir), folder}) {
        SCOPED_TRACE(path);
        struct stat before;
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const int rc = RunInChild(
            [&] {
                setenv("QVAUTH_REGISTRY_FILE", path.c_str(), 1);
                CapturedDiagnostics diagnostics;
                char buf[64];
                if (ReadUserRegistryValue("SOFTWARE\\Corvelle\\Tov", "IniFileName", buf, sizeof buf) !=
                    ERROR_FILE_NOT_FOUND)
                    return 10;
                HKEY key;
                if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key) != ERROR_FILE_NOT_FOUND)
                    return 11;
                if (RegCreateKeyExA(HKEY_CLASSES_ROOT, ".tov", &key) == ERROR_SUCCESS) return 12;
                if (RegSetValueExA(HKEY_CLASSES_ROOT, "x", REG_SZ, reinterpret_cast<const BYTE*>("y"), 2) ==
                    ERROR_SUCCESS)
                    return 13;
                // Said once, not at every call.
                return diagnostics.Count("is not a regular file") == 1 ? 0 : 14;
            },
            std::chrono::seconds(30));
        EXPECT_EQ(rc, 0) << "-1: it hung; -2: it crashed or ran out of memory";
        struct stat after;
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << "the path was replaced";
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
}

TEST_F(Registry, OversizedFileIsReadInPartAndNotWritten) {
    Set(HKEY_CURRENT_USER, "SOFTWARE\\Corvelle\\Tov", "IniFileName", "/home/u/tov.ini");
    std::string text = FileText();
    ASSERT_FALSE(text.empty());
    // 3 MB of padding, then a key that lies beyond what is read.
    const std::string pad = "[HKEY_USERS\\pad]\n" + std::string(98, ';') + "\n";
    while (text.size() < (3u << 20))
        text += pad;
    text += "[HKEY_CURRENT_USER\\Late]\nname=sz:late\n";
    {
        std::ofstream out(RegistryFilePath(), std::ios::binary);
        out << text;
    }
    CapturedDiagnostics diagnostics;
    char buf[64];
    EXPECT_EQ(ReadUserRegistryValue("SOFTWARE\\Corvelle\\Tov", "IniFileName", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/home/u/tov.ini");
    EXPECT_EQ(ReadUserRegistryValue("Late", "name", buf, sizeof buf), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(diagnostics.Holds("is larger than"));
    HKEY key;
    EXPECT_NE(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".tov", &key), ERROR_SUCCESS);
    EXPECT_TRUE(FileText() == text) << "the file was changed";
}

} // namespace
