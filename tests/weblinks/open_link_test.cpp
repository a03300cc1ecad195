/*
 * Tests OpenLinkWith against FakePlatform, which records shell calls, registry reads and program
 * starts instead of running them. A link that passes IsOpenableUrl goes to the shell with blanks
 * escaped. After a shell answer such as 31 or 27, the registry's .htm class and its
 * shell\open\command are read, and the command is split into arguments and run with the URL as one
 * argument. Error texts and the file-backed registry are checked as well.
 */
#include "open_link.h"

#include "temp_profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// A platform that records what would run: the shell's answer, a registry of default values and the
// program started with its arguments.
struct FakePlatform {
    // 31 by default, so the shell's answer leads on to the registry fallback; 42 is the answer the
    // tests expect back as success from either call.
    int shellResult = 31;
    int startResult = 42;
    std::map<std::string, std::string> registry;
    std::vector<std::string> shellCalls;
    std::vector<std::vector<std::string>> started; // program first, then its arguments

    LinkOpenPlatform Make() {
        LinkOpenPlatform p;
        p.shellOpen = [this](const std::string& url) {
            shellCalls.push_back(url);
            return shellResult;
        };
        // Only the key text is looked up, whatever the HKEY; a missing key gives
        // ERROR_FILE_NOT_FOUND, and a found one gives 0 and its value.
        p.readRegDefault = [this](HKEY, const std::string& key, std::string* value) -> long {
            auto it = registry.find(key);
            if (it == registry.end()) return ERROR_FILE_NOT_FOUND;
            *value = it->second;
            return 0;
        };
        p.startProgram = [this](const std::string& program, const std::vector<std::string>& args) {
            std::vector<std::string> call{program};
            call.insert(call.end(), args.begin(), args.end());
            // Program and arguments are stored as one vector, so a test compares the whole command
            // line at once.
            started.push_back(call);
            return startResult;
        };
        return p;
    }
};

TEST(OpenLink, ShellGetsBlanksEscapedAndSuccessEnds) {
    FakePlatform fake;
    fake.shellResult = 42;
    fake.registry[".htm"] = "htmlfile";
    // Each blank becomes %20 and the shell gets exactly one call; with its answer of 42, no
    // program is started.
    EXPECT_EQ(OpenLinkWith("http://host/a b c", fake.Make()), 42);
    EXPECT_EQ(fake.shellCalls, (std::vector<std::string>{"http://host/a%20b%20c"}));
    EXPECT_TRUE(fake.started.empty());
}

struct FallbackCase {
    const char* name;
    const char* command;
    std::vector<std::string> call;
};

TEST(OpenLink, FallbackRunsTheClassCommandWithTheUrlAsOneArgument) {
    // The URL arrives escaped with its semicolon intact. A quoted program path stays one argument,
    // %1 is replaced by the URL, anything after a bare %1 is dropped, and a command without %1
    // gets the URL last. Backticks and $() stay literal text, and backslash-escaped quotes become
    // plain quotes.
    const FallbackCase cases[] = {
        {"quoted placeholder",
         "\"/opt/web browser/run\" -new \"%1\"",
         {"/opt/web browser/run", "-new", "http://h/x%20y;rm%20-rf"}},
        {"bare placeholder in the middle",
         "/usr/bin/browse %1 --tail",
         {"/usr/bin/browse", "http://h/x%20y;rm%20-rf"}},
        {"no placeholder",
         "/usr/bin/browse --window",
         {"/usr/bin/browse", "--window", "http://h/x%20y;rm%20-rf"}},
        {"shell characters stay inside their argument",
         "/bin/b `id` $(id)",
         {"/bin/b", "`id`", "$(id)", "http://h/x%20y;rm%20-rf"}},
        {"escaped quote",
         "/bin/b \"say \\\"hi\\\"\" %1",
         {"/bin/b", "say \"hi\"", "http://h/x%20y;rm%20-rf"}},
    };
    for (const FallbackCase& c : cases) {
        FakePlatform fake;
        fake.registry[".htm"] = "htmlfile";
        fake.registry["htmlfile\\shell\\open\\command"] = c.command;
        EXPECT_EQ(OpenLinkWith("http://h/x y;rm -rf", fake.Make()), 42) << c.name;
        ASSERT_EQ(fake.started.size(), 1u) << c.name;
        EXPECT_EQ(fake.started[0], c.call) << c.name;
    }
}

TEST(OpenLink, WithoutARegisteredClassTheShellsErrorStays) {
    FakePlatform fake;
    fake.shellResult = 27;
    EXPECT_EQ(OpenLinkWith("https://h/", fake.Make()), 27);
    fake.registry[".htm"] = "htmlfile";
    // A class without an open command keeps the shell's 27 as well.
    EXPECT_EQ(OpenLinkWith("https://h/", fake.Make()), 27) << "class without an open command";
    fake.registry["htmlfile\\shell\\open\\command"] = "  \"%1\"";
    // A command of only blanks and %1 names no program, so SE_ERR_FNF is returned and nothing
    // starts.
    EXPECT_EQ(OpenLinkWith("https://h/", fake.Make()), SE_ERR_FNF) << "a command with no program left";
    EXPECT_TRUE(fake.started.empty());
    fake.registry["htmlfile\\shell\\open\\command"] = "/bin/b %1";
    fake.startResult = 2;
    // Once a program is started, its result of 2 is returned in place of the shell's 27.
    EXPECT_EQ(OpenLinkWith("https://h/", fake.Make()), 2) << "the start's failure replaces the shell's";
}

TEST(OpenLink, OnlyWebPagesAndFilesReachAProgram) {
    struct Case {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://h/", true},   {"HTTPS://h/", true},           {"file:///tmp/page.html", true},
        {"mailto:a@b", false}, {"javascript:alert(1)", false}, {"/usr/bin/xterm", false},
        {"-e /bin/sh", false}, {"www.example.com", false},     {"", false},
        {"ftp://h/", false},   {"1http://h/", false},          {"http//h", false},
    };
    // Only http, https in any case, and file links are openable; a path, an option, a bare host
    // name, ftp, a digit before the scheme or an empty link is not.
    for (const Case& c : cases) {
        EXPECT_EQ(IsOpenableUrl(c.url), c.openable) << c.url;
        FakePlatform fake;
        fake.shellResult = 42;
        fake.registry[".htm"] = "htmlfile";
        fake.registry["htmlfile\\shell\\open\\command"] = "/bin/b %1";
        int result = OpenLinkWith(c.url, fake.Make());
        if (c.openable) {
            EXPECT_EQ(result, 42) << c.url;
        } else {
            // A refused link returns LINK_KIND_NOT_OPENED before either the shell or a program is
            // reached.
            EXPECT_EQ(result, LINK_KIND_NOT_OPENED) << c.url;
            EXPECT_TRUE(fake.shellCalls.empty()) << c.url;
            EXPECT_TRUE(fake.started.empty()) << c.url;
        }
    }
}

TEST(OpenLink, ErrorTexts) {
    // Known codes get fixed texts, and the text for 26 ends in a blank; other codes such as 4 and
    // -1 become Unknown Error with the number. A given name is quoted on its own line after the
    // heading.
    EXPECT_EQ(OpenLinkErrorText(26), "Unable to open hyperlink:\n\nA sharing violation occurred. ");
    EXPECT_EQ(OpenLinkErrorText(4), "Unable to open hyperlink:\n\nUnknown Error (4) occurred.");
    EXPECT_EQ(OpenLinkErrorText(0),
              "Unable to open hyperlink:\n\nThe operating system is out\nof memory or resources.");
    EXPECT_EQ(OpenLinkErrorText(31), "Unable to open hyperlink:\n\nThere is no application associated\nwith "
                                     "the given filename extension.");
    EXPECT_EQ(OpenLinkErrorText(-1), "Unable to open hyperlink:\n\nUnknown Error (-1) occurred.");
    EXPECT_EQ(
        OpenLinkErrorText(LINK_KIND_NOT_OPENED, "Mail"),
        "Unable to open hyperlink:\n\n\"Mail\"\n\nLinks of this kind are not opened;\nonly http, https and "
        "file links are.");
    // A link that could not be opened is named as a refused one is.
    EXPECT_EQ(OpenLinkErrorText(SE_ERR_ACCESSDENIED, "Mail"),
              "Unable to open hyperlink:\n\n\"Mail\"\n\nThe "
              "operating system denied\naccess to the specified file.");
    EXPECT_EQ(OpenLinkErrorText(SE_ERR_NOASSOC, "Manual"),
              "Unable to open hyperlink:\n\n\"Manual\"\n\nThere is no application associated\nwith the given "
              "filename extension.");
}

TEST(OpenLink, RegistryDefaultValues) {
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_TRUE(tmp && *tmp);
    TempProfile folder; // under the process's TMPDIR, removed with the test
    setenv("QVAUTH_REGISTRY_FILE", (folder.Dir() + "/registry").c_str(), 1);
    // The registry is the file named by QVAUTH_REGISTRY_FILE, and RegistryFilePath must start with
    // TMPDIR followed by a slash.
    EXPECT_EQ(RegistryFilePath().rfind(std::string(tmp) + "/", 0), 0u) << RegistryFilePath();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".htm", &key), 0);
    const char value[] = "htmlfile";
    // sizeof value counts the terminating zero, as the size + 1 of the 300-character value does
    // below.
    RegSetValueExA(key, nullptr, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "long", &key), 0);
    std::string longValue(300, 'x');
    RegSetValueExA(key, nullptr, REG_SZ, reinterpret_cast<const BYTE*>(longValue.c_str()),
                   static_cast<DWORD>(longValue.size() + 1));
    RegCloseKey(key);

    std::string text;
    EXPECT_EQ(ReadRegDefault(HKEY_CLASSES_ROOT, ".htm", &text), 0);
    EXPECT_EQ(text, "htmlfile");
    // A 300-character default does not fit, and ReadRegDefault reports a nonzero result for it.
    EXPECT_NE(ReadRegDefault(HKEY_CLASSES_ROOT, "long", &text), 0)
        << "a value that does not fit is a failure";
    EXPECT_NE(ReadRegDefault(HKEY_CLASSES_ROOT, "absent", &text), 0);
    // Unset so the variable no longer names a file in the test's removed folder.
    unsetenv("QVAUTH_REGISTRY_FILE");
}

} // namespace
