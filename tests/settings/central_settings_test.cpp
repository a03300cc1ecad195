// Centralized-settings texts written into the profile: which lines become values, and the exact bytes the
// profile holds afterwards.
#include "central_settings.h"
#include "profile.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test gets its own temporary profile as the application's profile file. Resetting the name
// to empty after each test keeps the next test from writing to a file that no longer exists.
class CentralizedSettingsText : public ::testing::Test {
  protected:
    void SetUp() override { SetAppProfileName(m_profile.Path()); }
    void TearDown() override { SetAppProfileName(""); }

    std::string Value(const char* section, const char* key) {
        return GetAppProfileString(section, key, "<none>");
    }

    TempProfile m_profile;
};

TEST_F(CentralizedSettingsText, LinesBecomeProfileValues) {
    // count is the number of values written. The expected texts show that a new file always gets
    // bare LF line ends and a blank line between sections. A header that is blank, has no name or
    // has no closing bracket starts no section. A line with no key, no '=' or an embedded NUL is
    // dropped. A byte-order mark is stripped only before the first line.
    const struct {
        const char* what;
        std::string text;
        enum_central_result result;
        int count;
        const char* profile; // the whole file afterwards; null: no file
    } cases[] = {
        {"the four-line example", "[Settings]\nDebug=3\nx\nScreenRows=30\n", CSR_OK, 2,
         "[Settings]\nDebug=3\nScreenRows=30\n"},
        {"CR LF line ends", "[Settings]\r\nDebug=3\r\nScreenRows=30\r\n", CSR_OK, 2,
         "[Settings]\nDebug=3\nScreenRows=30\n"},
        {"bare CR line ends", "[Settings]\rDebug=3\rScreenRows=30", CSR_OK, 2,
         "[Settings]\nDebug=3\nScreenRows=30\n"},
        {"empty value, '=' first, '=' inside", "[Settings]\nKey=\n=5\na=b=c\n", CSR_OK, 2,
         "[Settings]\nKey=\na=b=c\n"},
        {"values without a header", "Debug=3\nScreenRows=30\n", CSR_NO_SECTION, 0, nullptr},
        {"an unclosed header keeps the section", "[Settings]\n[Colors\nDebug=2\n", CSR_OK, 1,
         "[Settings]\nDebug=2\n"},
        {"text after the header", "[Settings] ; main\nDebug=4\n", CSR_OK, 1, "[Settings]\nDebug=4\n"},
        {"a nameless header", "[]x\nDebug=4\n[Display]\nSplashScreen=0\n", CSR_OK, 1,
         "[Display]\nSplashScreen=0\n"},
        {"a blank header or key", "[  ]\nDebug=4\n[Settings]\n  =1\nDebug=5\n", CSR_OK, 1,
         "[Settings]\nDebug=5\n"},
        {"a NUL inside a line", std::string("[Settings]\nDe\0bug=1\nDebug=6\n", 28), CSR_OK, 1,
         "[Settings]\nDebug=6\n"},
        {"a comment-like key is a key", "[Settings]\n;note=1\n", CSR_OK, 1, "[Settings]\n;note=1\n"},
        {"later values win, sections of other owners", "[Macros]\nM1=a\n[Settings]\nDebug=1\nDebug=2\n",
         CSR_OK, 3, "[Macros]\nM1=a\n\n[Settings]\nDebug=2\n"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR=\x01\x02", 19), CSR_NO_SECTION, 0,
         nullptr},
        {"empty text", "", CSR_NO_SECTION, 0, nullptr},
        {"a byte-order mark before the first header",
         "\xEF\xBB\xBF"
         "[Settings]\r\nDebug=2\r\nScreenRows=30\r\n",
         CSR_OK, 2, "[Settings]\nDebug=2\nScreenRows=30\n"},
        {"a byte-order mark, then two sections",
         "\xEF\xBB\xBF"
         "[Display]\nSplashScreen=0\n[Settings]\nDebug=1\n",
         CSR_OK, 2, "[Display]\nSplashScreen=0\n\n[Settings]\nDebug=1\n"},
        {"a byte-order mark only before the first line",
         "[Settings]\n\xEF\xBB\xBF"
         "Debug=1\nScreenRows=30\n",
         CSR_OK, 2,
         "[Settings]\n\xEF\xBB\xBF"
         "Debug=1\nScreenRows=30\n"},
    };
    // Each case points the profile at a fresh file of its own, overriding the fixture's. So no
    // case sees an earlier case's values.
    for (const auto& c : cases) {
        TempProfile profile;
        SetAppProfileName(profile.Path());
        // -1 is never an expected count, so this check also shows that count is written on the
        // CSR_NO_SECTION results.
        int count = -1;
        EXPECT_EQ(ApplyCentralizedSettings(c.text, &count), c.result) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        // A text with no usable section creates no file at all, so a null expected profile is
        // checked as a missing file.
        if (c.profile)
            EXPECT_EQ(profile.Read(), c.profile) << c.what;
        else
            EXPECT_FALSE(profile.Exists()) << c.what;
    }
}

// In an existing file the CR LF line ends are kept. Debug is replaced where it stood, FixedStation
// survives, and the new key goes at the end of the section.
TEST_F(CentralizedSettingsText, LocalValuesAreOverwrittenAndTheRestKept) {
    m_profile.Write("[Settings]\r\nDebug=0\r\nFixedStation=LOCAL1\r\n");
    int count = 0;
    ASSERT_EQ(ApplyCentralizedSettings("[Settings]\r\nDebug=3\r\nDisableKeyMapConfig=1\r\n", &count), CSR_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(m_profile.Read(), "[Settings]\r\nDebug=3\r\nFixedStation=LOCAL1\r\nDisableKeyMapConfig=1\r\n");
    EXPECT_EQ(Value("Settings", "Debug"), "3");
}

} // namespace
