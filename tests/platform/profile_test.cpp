#include "profile.h"

#include "temp_profile.h"

#include <gtest/gtest.h>

namespace {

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

} // namespace
