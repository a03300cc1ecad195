#include "registry.h"

#include "engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

class Registry : public ::testing::Test {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/qvauth-reg-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        setenv("QVAUTH_REGISTRY_FILE", (m_dir + "/sub/registry").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("QVAUTH_REGISTRY_FILE");
        if (std::system(("rm -rf '" + m_dir + "'").c_str()) != 0) ADD_FAILURE();
    }
    void Set(HKEY root, const char* key, const char* name, const std::string& value) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(root, key, &k), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(k, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    std::string m_dir;
};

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

} // namespace
