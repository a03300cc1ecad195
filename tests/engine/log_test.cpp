#include "engine_fixture.h"

#include "captured_stderr.h"
#include "child_process.h"
#include "full_disk.h"
#include "profile.h"
#include "settings_save.h"

#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace {
// A watcher in a shared folder: it runs once, right after the name it watches was moved away (a trace or a
// log moving to its backup), before the program goes on. Unarmed, a rename is the C library's.
std::string g_watchedName;
std::function<void()> g_onRenamed;
} // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int rc = real(from, to);
    if (rc == 0 && g_onRenamed && g_watchedName == from) {
        std::function<void()> watcher = std::move(g_onRenamed);
        g_onRenamed = nullptr;
        watcher();
    }
    return rc;
}

namespace {
using enginetest::EngineTest;

// The file as another program sees it while the log is open: nothing here flushes the writer.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class Log : public EngineTest {
  protected:
    bool Exists(const std::string& path) {
        struct stat st;
        return ::stat(path.c_str(), &st) == 0;
    }

    // Where another user made the name first: a file open to all in a shared folder (/tmp style), with
    // lines of their own. As root the test gives the file to another user; anyone can run the case in which
    // the program is told that a file the test made has another owner.
    struct Planted {
        std::string path;
        bool seam; // the file is the test's own, and the program is told it is another user's
    };
    std::vector<Planted> PlantForeignFiles(const std::string& name) {
        std::vector<Planted> planted = ForeignPlaces(name);
        for (const Planted& p : planted)
            Plant(p);
        return planted;
    }

    // Where the files of PlantForeignFiles go, not made yet.
    std::vector<Planted> ForeignPlaces(const std::string& name) {
        const std::string shared = m_dir + "/shared";
        ::mkdir(shared.c_str(), 0777);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
        std::vector<Planted> places = {{shared + "/seam-" + name, true}};
        if (::geteuid() == 0) places.push_back({shared + "/chown-" + name, false});
        return places;
    }

    static void Plant(const Planted& p) {
        std::ofstream(p.path) << kForeignText;
        EXPECT_EQ(::chmod(p.path.c_str(), 0666), 0);
        if (!p.seam) {
            EXPECT_EQ(::chown(p.path.c_str(), kOtherUser, kOtherUser), 0);
        }
    }

    // In a child that stands for the program: the planted file is seen as another user's.
    static void SeeAnotherUsersFile(const Planted& p) {
        struct stat st;
        if (!p.seam || ::stat(p.path.c_str(), &st) != 0) return;
        s_foreignFile = st;
        g_diagnosticFileOwner = [](const struct stat& file) {
            const bool planted = file.st_dev == s_foreignFile.st_dev && file.st_ino == s_foreignFile.st_ino;
            return planted ? ::geteuid() + 1 : file.st_uid;
        };
    }

    // The planted file, owner, mode and text, as it was made.
    void ExpectUntouched(const Planted& p) {
        struct stat st;
        ASSERT_EQ(::stat(p.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, p.seam ? ::geteuid() : kOtherUser);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(FileText(p.path), kForeignText);
    }

    static constexpr uid_t kOtherUser = 65534;
    static constexpr const char* kForeignText = "another user's lines\n";
    static inline struct stat s_foreignFile;
};

TEST_F(Log, LineCarriesTimeThreadIdAndText) {
    WriteLogLine("hello there");
    std::string log = ReadLog();
    EXPECT_TRUE(std::regex_match(
        log, std::regex("[A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d[ 0-9a-f]{3}[0-9a-f]+:hello there\n")))
        << log;
}

TEST_F(Log, LevelZeroWritesNothingExceptDirectLines) {
    g_debugLevel = 0;
    for (int i = 0; i < 50; ++i) {
        LogText("dropped");
        LogPrintf("dropped %d", i);
        LogHexDump("dropped", "abc", 3);
    }
    EXPECT_FALSE(Exists(g_logPath));
    WriteLogLine("direct");
    EXPECT_NE(ReadLog().find(":direct\n"), std::string::npos);
}

TEST_F(Log, RollsOverToOldPastTheLimitAndCountsBytesWritten) {
    g_logMaxSize = 1000;
    std::string text(90, 'x');
    int lines = 0;
    while (!Exists(m_dir + "/Tov.Old")) {
        WriteLogLine(text.c_str());
        ASSERT_LT(++lines, 100);
    }
    FILE* f = std::fopen((m_dir + "/Tov.Old").c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string old;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        old.append(buf, n);
    std::fclose(f);
    EXPECT_NE(old.find("Log file size of "), std::string::npos);
    EXPECT_NE(old.find(" exceeded max size of 1000; closing.\n"), std::string::npos);
    // The count is of bytes on disk: the line that passed the limit is the last one in the backup.
    size_t lineBytes = old.find('\n') + 1;
    EXPECT_GT((lines - 1) * lineBytes, 1000u - lineBytes);
    EXPECT_LE((lines - 1) * lineBytes, 1000u);
    EXPECT_FALSE(Exists(g_logPath));
    WriteLogLine("fresh");
    EXPECT_NE(ReadLog().find(":fresh\n"), std::string::npos);
    EXPECT_EQ(ReadLog().find("xxx"), std::string::npos);
}

TEST_F(Log, TheFolderOfTheLogIsMadeWhateverSetThePath) {
    std::snprintf(g_logPath, sizeof g_logPath, "%s/new/deeper/Tov.Log", m_dir.c_str());
    g_logReopen = 1;
    WriteLogLine("first line");
    EXPECT_TRUE(Exists(g_logPath));
    EXPECT_NE(ReadLog().find(":first line\n"), std::string::npos);
}

TEST_F(Log, AFailedRollOverStartsTheFileAfreshAndLoggingGoesOn) {
    // A folder where the backup goes cannot be replaced, by anyone: every roll-over fails.
    ASSERT_EQ(::mkdir((m_dir + "/Tov.Old").c_str(), 0700), 0);
    std::FILE* blocker = std::fopen((m_dir + "/Tov.Old/keep").c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    g_logMaxSize = 1000;
    // Lines one by one, then a host record dumped at a trace level: about 60 roll-overs in all.
    const int kLines = 100;
    for (int i = 0; i < kLines; ++i)
        WriteLogLine(("line " + std::to_string(i) + " " + std::string(80, 'x')).c_str());
    g_debugLevel = 4;
    const std::string record(2000, '\xC1');
    LogDataTranslated("Record", record.data(), static_cast<int>(record.size()));
    WriteLogLine("end");
    const std::string log = ReadLog();
    auto count = [&](const std::string& what) {
        int n = 0;
        for (size_t pos = log.find(what); pos != std::string::npos; pos = log.find(what, pos + 1))
            ++n;
        return n;
    };
    // The limit, the closing line, the notice and one line of up to 2,000 characters more at the most.
    EXPECT_LT(log.size(), 1000u + 200u + 2100u) << "the file goes on growing";
    EXPECT_NE(log.substr(0, log.find('\n')).find(":Could not back up the log file ("), std::string::npos)
        << "the fresh file does not begin with why:\n"
        << log.substr(0, 200);
    EXPECT_EQ(count("it was started afresh."), 1);
    EXPECT_NE(log.find(":end\n"), std::string::npos) << "logging stopped";
}

// LogFile may name anything. A pipe would hang the first line (nobody reads it), a device or a folder is
// no log, a symbolic link may point at any file of the user's: logging is off then, said once on standard
// error, and the path is left as it was. Each case runs in a child with a deadline, so a hang fails the test
// instead of stopping the run.
TEST_F(Log, ALogPathThatIsNoFileTurnsLoggingOff) {
    const std::string fifo = m_dir + "/fifo.log";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_dir + "/folder.log";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string victim = m_dir + "/letter.txt";
    std::ofstream(victim) << "Dear all,\n";
    const std::string link = m_dir + "/link.log";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    const std::string errors = m_dir + "/stderr.txt";
    for (const std::string& path : {fifo, std::string("/dev/null"), folder, link}) {
        SCOPED_TRACE(path);
        struct stat before;
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        const int rc = RunInChild(
            [&] {
                std::FILE* err = std::freopen(errors.c_str(), "w", stderr);
                if (!err) return 10;
                std::snprintf(g_logPath, sizeof g_logPath, "%s", path.c_str());
                g_logReopen = 1;
                for (int i = 0; i < 3; ++i)
                    WriteLogLine("a line");
                return g_logFile == nullptr ? 0 : 11;
            },
            std::chrono::seconds(30));
        EXPECT_EQ(rc, 0) << "-1: the first line hung";
        std::ifstream in(errors);
        std::stringstream said;
        said << in.rdbuf();
        EXPECT_EQ(said.str(),
                  "qvauth: the log file \"" + path + "\" is not a regular file; logging is off.\n");
        struct stat after;
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
    }
    EXPECT_EQ(FileText(victim), "Dear all,\n") << "the log wrote through a symbolic link";
}

TEST_F(Log, ALogFileOfAnotherUserTurnsLoggingOff) {
    const std::string errors = m_dir + "/stderr.txt";
    for (const Planted& planted : PlantForeignFiles("Tov.Log")) {
        SCOPED_TRACE(planted.path);
        const int rc = RunInChild(
            [&] {
                if (!std::freopen(errors.c_str(), "w", stderr)) return 10;
                SeeAnotherUsersFile(planted);
                std::snprintf(g_logPath, sizeof g_logPath, "%s", planted.path.c_str());
                g_logReopen = 1;
                for (int i = 0; i < 3; ++i)
                    WriteLogLine("password typed");
                return g_logFile == nullptr ? 0 : 11;
            },
            std::chrono::seconds(30));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(FileText(errors),
                  "qvauth: the log file \"" + planted.path + "\" belongs to another user; logging is off.\n");
        ExpectUntouched(planted);
    }
}

TEST_F(Log, BackupNamesAndResults) {
    std::string noExt = m_dir + "/tracefile";
    std::FILE* f = std::fopen(noExt.c_str(), "w");
    std::fclose(f);
    EXPECT_EQ(BackupFileToOld(noExt.c_str()), 0);
    EXPECT_TRUE(Exists(noExt + ".Old"));
    EXPECT_EQ(BackupFileToOld((m_dir + "/missing.log").c_str()), 1);
    // A folder where the backup goes is never removed, even an empty one.
    const std::string folder = m_dir + "/folder.log";
    std::ofstream(folder) << "kept\n";
    ASSERT_EQ(::mkdir((m_dir + "/folder.Old").c_str(), 0700), 0);
    EXPECT_EQ(BackupFileToOld(folder.c_str()), 2);
    EXPECT_TRUE(Exists(m_dir + "/folder.Old/."));
    EXPECT_EQ(FileText(folder), "kept\n");

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"/var/log.d/Tov", "/var/log.d/Tov"},
        {"/var/log.d/Tov.Log", "/var/log.d/Tov"},
        {"Tov.Log", "Tov"},
        {"a.b.c", "a.b"},
        {"noext", "noext"},
    };
    for (const Case& c : cases) {
        char name[64];
        std::snprintf(name, sizeof name, "%s", c.in);
        EXPECT_EQ(StripExtension(name), static_cast<int>(std::strlen(c.out)));
        EXPECT_STREQ(name, c.out);
    }
}

TEST_F(Log, HexDumpsSixteenBytesALine) {
    std::string data;
    for (int i = 0; i < 17; ++i)
        data += static_cast<char>(i == 16 ? 0xAB : 0xC1 + i % 9);
    LogHexDump("Title", data.data(), 17);
    std::string log = ReadLog();
    std::vector<std::string> texts;
    size_t pos = 0;
    while ((pos = log.find(':', pos)) != std::string::npos) {
        size_t start = log.find(':', pos + 6); // skip the colons of the time
        size_t end = log.find('\n', start);
        texts.push_back(log.substr(start + 1, end - start - 1));
        pos = end;
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Title 17 bytes:");
    EXPECT_EQ(texts[1], "c1 c2 c3 c4 c5 c6 c7 c8 c9 c1 c2 c3 c4 c5 c6 c7 ");
    EXPECT_EQ(texts[2], "ab ");
}

TEST_F(Log, ConnectionTraceRowsOfSixteen) {
    struct_conn conn{};
    conn.sessionTrace = std::tmpfile();
    std::string data(20, '\xC1');
    data[1] = 0;      // translates to 0
    data[2] = '\x41'; // translates above 127
    data[17] = '\x40';
    TraceConnData(&conn, data.data(), 20, "[ScreenImage]");
    std::rewind(conn.sessionTrace);
    char text[512] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, conn.sessionTrace);
    std::fclose(conn.sessionTrace);
    EXPECT_EQ(std::string(text, n), "[ScreenImage]\nLen=20\nData=\n"
                                    " C1 00 41 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 C1 |A..AAAAAAAAAAAAA|\n"
                                    " C1 40 C1 C1 |A AA|\n");
}

// A crash or a kill must not take the last lines with it: each one is in the file once it is logged.
TEST_F(Log, EachLineIsInTheFileAsSoonAsItIsLogged) {
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        g_debugLevel = level;
        const std::string text = "connect failed at level " + std::to_string(level);
        LogPrintf("%s", text.c_str());
        const std::string file = FileText(g_logPath);
        ASSERT_GE(file.size(), text.size() + 1);
        const std::string last = file.substr(file.rfind('\n', file.size() - 2) + 1);
        EXPECT_TRUE(std::regex_match(
            last,
            std::regex("[A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d[ 0-9a-f]{3}[0-9a-f]+:" + text + "\n")))
            << file;
    }
}

// The per-connection trace holds everything typed, passwords included.
class SessionTrace : public Log {
  protected:
    void TearDown() override {
        CloseSessionTrace(&m_conn);
        Log::TearDown();
    }
    struct_conn m_conn{};
};

TEST_F(SessionTrace, ANewTraceIsTheOwnersAloneAndAnOldOneIsReplaced) {
    const mode_t before = ::umask(022);
    const std::string path = m_dir + "/session.trc";
    const bool opened = OpenSessionTrace(&m_conn, path.c_str());
    ::umask(before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(m_conn.sessionTraceOn, 1);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    TraceConnData(&m_conn, "\xC1", 1, "[em2vl]");
    CloseSessionTrace(&m_conn);
    {
        std::ofstream old(path, std::ios::app);
        old << "left from before\n";
    }
    ASSERT_TRUE(OpenSessionTrace(&m_conn, path.c_str()));
    TraceConnData(&m_conn, "\xC2", 1, "[VLToEm]");
    CloseSessionTrace(&m_conn);
    EXPECT_EQ(FileText(path), "[VLToEm]\nLen=1\nData=\n C2 |B|\n");
}

// A name that is a symbolic link, a pipe, a device or a folder is refused, said once, and left as it was;
// each case runs in a child with a deadline, so an open that waits for a reader fails instead of hanging.
TEST_F(SessionTrace, ANameThatIsNoRegularFileIsRefusedAndLeftAlone) {
    const std::string victim = m_dir + "/letter.txt";
    {
        std::ofstream out(victim);
        out << "Dear all,\n";
    }
    const std::string link = m_dir + "/link.trc";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    const std::string dangling = m_dir + "/dangling.trc";
    ASSERT_EQ(::symlink((m_dir + "/nowhere.txt").c_str(), dangling.c_str()), 0);
    const std::string fifo = m_dir + "/fifo.trc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_dir + "/folder.trc";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string errors = m_dir + "/stderr.txt";
    for (const std::string& path : {link, dangling, fifo, std::string("/dev/null"), folder}) {
        SCOPED_TRACE(path);
        const int rc = RunInChild(
            [&] {
                if (!std::freopen(errors.c_str(), "w", stderr)) return 10;
                if (OpenSessionTrace(&m_conn, path.c_str())) return 11;
                if (m_conn.sessionTraceOn || m_conn.sessionTrace) return 12;
                TraceConnData(&m_conn, "\xC1", 1, "[em2vl]");
                return 0;
            },
            std::chrono::seconds(30));
        EXPECT_EQ(rc, 0) << "-1: the open hung";
        EXPECT_EQ(FileText(errors), "qvauth: the trace file \"" + path +
                                        "\" is not a regular file; the session is not traced.\n");
        EXPECT_NE(ReadLog().find("The trace file \"" + path + "\" is not a regular file"), std::string::npos);
    }
    EXPECT_EQ(FileText(victim), "Dear all,\n");
    struct stat st;
    EXPECT_NE(::stat((m_dir + "/nowhere.txt").c_str(), &st), 0) << "a dangling link made its target";
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Whoever made the name first would read the session, typed text included: refused, said, left as it was.
TEST_F(SessionTrace, ATraceFileOfAnotherUserIsRefusedAndLeftAsItWas) {
    const std::string errors = m_dir + "/stderr.txt";
    for (const Planted& planted : PlantForeignFiles("session.trc")) {
        SCOPED_TRACE(planted.path);
        const int rc = RunInChild(
            [&] {
                if (!std::freopen(errors.c_str(), "w", stderr)) return 10;
                SeeAnotherUsersFile(planted);
                if (OpenSessionTrace(&m_conn, planted.path.c_str())) return 11;
                if (m_conn.sessionTraceOn || m_conn.sessionTrace) return 12;
                TraceConnData(&m_conn, "\xC1", 1, "[em2vl]");
                return 0;
            },
            std::chrono::seconds(30));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(FileText(errors), "qvauth: the trace file \"" + planted.path +
                                        "\" belongs to another user; the session is not traced.\n");
        EXPECT_NE(ReadLog().find("The trace file \"" + planted.path + "\" belongs to another user"),
                  std::string::npos);
        ExpectUntouched(planted);
    }
}

// Root passes permission bits; without these capabilities it meets them as any other user does.
bool DropFileAccessOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

// The log is off by default, so a trace that cannot be made is said on standard error.
TEST_F(SessionTrace, ATraceThatCannotBeOpenedIsSaidOnStandardError) {
    const std::string folder = m_dir + "/readonly";
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    const std::string path = folder + "/session.trc";
    const std::string errors = m_dir + "/stderr.txt";
    const int rc = RunInChild(
        [&] {
            if (!std::freopen(errors.c_str(), "w", stderr)) return 10;
            if (!DropFileAccessOverride()) return 20;
            g_debugLevel = 0;
            if (OpenSessionTrace(&m_conn, path.c_str())) return 11;
            return m_conn.sessionTraceOn || m_conn.sessionTrace ? 12 : 0;
        },
        std::chrono::seconds(30));
    if (rc == 20) GTEST_SKIP() << "the capabilities that pass permission bits could not be dropped";
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(FileText(errors), "qvauth: the trace file \"" + path +
                                    "\" cannot be opened: Permission denied; the session is not traced.\n");
    EXPECT_FALSE(Exists(path));
}

// A log that cannot be made (a folder the user may not write) is said once on standard error when logging
// is wanted, as a trace that cannot be made is; each line tries again.
TEST_F(Log, ALogThatCannotBeMadeIsSaidOnceWhenLoggingIsWanted) {
    const std::string folder = m_dir + "/readonly";
    ASSERT_EQ(::mkdir(folder.c_str(), 0555), 0);
    const std::string path = folder + "/Tov.Log";
    const std::string errors = m_dir + "/stderr.txt";
    for (int level : {0, 1, 3}) {
        SCOPED_TRACE(level);
        const int rc = RunInChild(
            [&] {
                if (!std::freopen(errors.c_str(), "w", stderr)) return 10;
                if (!DropFileAccessOverride()) return 20;
                g_debugLevel = level;
                std::snprintf(g_logPath, sizeof g_logPath, "%s", path.c_str());
                g_logReopen = 1;
                for (int i = 0; i < 3; ++i) {
                    LogText("a line");
                    WriteLogLine("a direct line");
                }
                return g_logFile ? 11 : 0;
            },
            std::chrono::seconds(30));
        if (rc == 20) GTEST_SKIP() << "the capabilities that pass permission bits could not be dropped";
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(FileText(errors), level == 0
                                        ? ""
                                        : "qvauth: the log file \"" + path +
                                              "\" cannot be opened: Permission denied; nothing is logged.\n");
        EXPECT_FALSE(Exists(path));
    }
}

// A save that fails with no one to tell (an end signal, the end of the desktop session) is said on standard
// error unless its line is in the log file: not at level 0, nor when the log refused its path, nor when the
// log cannot write on the disk that the save found full.
TEST_F(Log, ASaveFailureThatTheLogDidNotTakeIsSaidOnStandardError) {
    enum class LogState { kTakes, kOff, kRefused, kFull };
    struct Case {
        const char* name;
        LogState log;
    } cases[] = {{"takes", LogState::kTakes},
                 {"off", LogState::kOff},
                 {"refused", LogState::kRefused},
                 {"full", LogState::kFull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = m_dir + "/" + c.name;
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        const std::string profile = folder + "/qvauth.ini";
        std::ofstream(profile) << "[S]\nA=1\n[Pad]\np=" << std::string(8000, 'x') << "\n";
        if (g_logFile) std::fclose(g_logFile);
        g_logFile = nullptr;
        const std::string log = folder + "/Tov.Log";
        std::snprintf(g_logPath, sizeof g_logPath, "%s", log.c_str());
        g_logReopen = 1;
        g_debugLevel = c.log == LogState::kOff ? 0 : 1;
        if (c.log == LogState::kRefused) {
            ASSERT_EQ(::mkdir(log.c_str(), 0700), 0);
        }
        // Past the size that the disk takes: the log can add nothing.
        if (c.log == LogState::kFull) std::ofstream(log) << std::string(5000, 'l') << "\n";
        CapturedStandardError standardError;
        {
            FullDisk full(4096);
            SettingsSaveScope save;
            EXPECT_TRUE(WritePrivateProfileStringA("S", "A", "2", profile.c_str()));
            EXPECT_FALSE(EndSaveWithoutUser(save));
        }
        const std::string logSaid =
            c.log == LogState::kRefused
                ? "qvauth: the log file \"" + log + "\" is not a regular file; logging is off.\n"
            : c.log == LogState::kFull
                ? "qvauth: writing the log file \"" + log + "\" failed: " + std::strerror(EFBIG) +
                      "; the log is incomplete.\n"
                : "";
        const std::string saveSaid =
            "qvauth: The settings could not be saved to \"" + profile + "\": " + std::strerror(EFBIG) + ".\n";
        EXPECT_EQ(standardError.Text(), c.log == LogState::kTakes ? "" : logSaid + saveSaid);
        if (c.log == LogState::kTakes || c.log == LogState::kFull) {
            EXPECT_EQ(ReadLog().find("could not be written") != std::string::npos, c.log == LogState::kTakes);
        }
    }
}

// Trace and log writes that fail once the file is open (a full disk, a file-size limit) are said once for
// the file, with why. The roll-over counts what the file took, so a file that cannot grow is not moved to
// its backup, replacing the last one; and when there is room again, the file goes on.
TEST_F(SessionTrace, AWriteThatFailsIsSaidOnceAndTheRollOverCountsWhatWasWritten) {
    g_logMaxSize = 20000;
    const std::string record(40, '\xC1');
    // The trace first: its failure goes into the log, which the second case fills.
    for (bool trace : {true, false}) {
        SCOPED_TRACE(trace ? "trace" : "log");
        const std::string path = trace ? m_dir + "/session.trc" : std::string(g_logPath);
        const std::string backup = m_dir + (trace ? "/session.Old" : "/Tov.Old");
        if (trace) {
            ASSERT_TRUE(OpenSessionTrace(&m_conn, path.c_str()));
        }
        auto write = [&](const std::string& bytes) {
            if (trace)
                TraceConnData(&m_conn, bytes.data(), static_cast<int>(bytes.size()), "[VLToEm]");
            else
                WriteLogLine(bytes.c_str());
        };
        write("\xC1\xC2");
        CapturedStandardError standardError;
        {
            FullDisk full(4096);
            for (int i = 0; i < 300; ++i)
                write(trace ? record : "line " + std::to_string(i) + " " + std::string(100, 'x'));
        }
        write(trace ? std::string("\xC5\xD5\xC4") : std::string("room again"));
        if (trace) CloseSessionTrace(&m_conn);
        const std::string what = trace ? "trace" : "log";
        EXPECT_EQ(standardError.Text(), "qvauth: writing the " + what + " file \"" + path + "\" failed: " +
                                            std::strerror(EFBIG) + "; the " + what + " is incomplete.\n");
        EXPECT_FALSE(Exists(backup)) << "rolled over at what was offered";
        const std::string text = FileText(path);
        EXPECT_NE(text.find(trace ? "|END|\n" : ":room again\n"), std::string::npos) << "the file stopped";
        if (trace) {
            const std::string log = ReadLog();
            const std::string said = "Writing the trace file \"" + path +
                                     "\" failed: " + std::strerror(EFBIG) + "; the trace is incomplete.";
            EXPECT_NE(log.find(said), std::string::npos) << log;
            EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once";
        }
    }
}

// A short dump waits in the trace's stream, and the disk is full when the close writes it out: the close
// says that the trace is incomplete, once, on standard error and in the log.
TEST_F(SessionTrace, AWriteFailureFirstSeenAtTheCloseIsSaidOnce) {
    const std::string path = m_dir + "/session.trc";
    ASSERT_TRUE(OpenSessionTrace(&m_conn, path.c_str()));
    // Well past what the log holds, so the full disk fails only the trace.
    const std::string record(400, '\xC1');
    while (FileText(path).size() < 64 * 1024)
        TraceConnData(&m_conn, record.data(), static_cast<int>(record.size()), "[VLToEm]");
    ASSERT_EQ(std::fflush(m_conn.sessionTrace), 0);
    const size_t onDisk = FileText(path).size();
    TraceConnData(&m_conn, "\xC1\xC2", 2, "[VLToEm]");
    ASSERT_EQ(FileText(path).size(), onDisk) << "the short dump waits in the stream";
    CapturedStandardError standardError;
    {
        FullDisk full(onDisk);
        CloseSessionTrace(&m_conn);
    }
    EXPECT_EQ(standardError.Text(), "qvauth: writing the trace file \"" + path + "\" failed: " +
                                        std::strerror(EFBIG) + "; the trace is incomplete.\n");
    const std::string log = ReadLog();
    const std::string said = "Writing the trace file \"" + path + "\" failed: " + std::strerror(EFBIG) +
                             "; the trace is incomplete.";
    EXPECT_NE(log.find(said), std::string::npos) << log;
    EXPECT_EQ(log.find(said), log.rfind(said)) << "said more than once";
}

// A file with another name (a hard link) is refused as a planted one is: the other name, a file of the
// user's, is neither emptied nor given the session.
TEST_F(SessionTrace, AFileWithAnotherNameIsRefusedAndTheOtherNameLeftAsItWas) {
    const std::string victim = m_dir + "/letter.txt";
    std::ofstream(victim) << "Dear all,\n";
    const std::string trace = m_dir + "/session.trc";
    ASSERT_EQ(::link(victim.c_str(), trace.c_str()), 0);
    {
        CapturedStandardError standardError;
        EXPECT_FALSE(OpenSessionTrace(&m_conn, trace.c_str()));
        EXPECT_FALSE(m_conn.sessionTraceOn || m_conn.sessionTrace);
        TraceConnData(&m_conn, "\xC1", 1, "[em2vl]");
        EXPECT_EQ(standardError.Text(),
                  "qvauth: the trace file \"" + trace +
                      "\" has another name (a hard link); the session is not traced.\n");
    }
    EXPECT_NE(ReadLog().find("The trace file \"" + trace + "\" has another name (a hard link)"),
              std::string::npos);
    const std::string log = m_dir + "/Linked.Log";
    ASSERT_EQ(::link(victim.c_str(), log.c_str()), 0);
    {
        CapturedStandardError standardError;
        if (g_logFile) std::fclose(g_logFile);
        g_logFile = nullptr;
        std::snprintf(g_logPath, sizeof g_logPath, "%s", log.c_str());
        g_logReopen = 1;
        for (int i = 0; i < 3; ++i)
            WriteLogLine("password typed");
        EXPECT_EQ(g_logFile, nullptr);
        EXPECT_EQ(standardError.Text(),
                  "qvauth: the log file \"" + log + "\" has another name (a hard link); logging is off.\n");
    }
    EXPECT_EQ(FileText(victim), "Dear all,\n");
}

// The moment a trace or the log rolls over, its name is free: in a shared folder a watcher can make it
// then, to read the rest of the session. The file that is reopened is checked as the first one was.
TEST_F(SessionTrace, ANamePlantedAtTheRollOverIsRefused) {
    const std::string record(40, '\xC1');
    const std::string errors = m_dir + "/stderr.txt";
    for (bool trace : {true, false}) {
        for (const Planted& planted : ForeignPlaces(trace ? "session.trc" : "Tov.Log")) {
            SCOPED_TRACE(planted.path);
            const int rc = RunInChild(
                [&] {
                    if (!std::freopen(errors.c_str(), "w", stderr)) return 10;
                    g_logMaxSize = 1000;
                    if (trace && !OpenSessionTrace(&m_conn, planted.path.c_str())) return 11;
                    if (!trace) {
                        if (g_logFile) std::fclose(g_logFile);
                        g_logFile = nullptr;
                        std::snprintf(g_logPath, sizeof g_logPath, "%s", planted.path.c_str());
                        g_logReopen = 1;
                    }
                    g_watchedName = planted.path;
                    g_onRenamed = [&] {
                        Plant(planted);
                        SeeAnotherUsersFile(planted);
                    };
                    for (int i = 0; i < 50; ++i) {
                        if (trace)
                            TraceConnData(&m_conn, record.data(), static_cast<int>(record.size()),
                                          "[VLToEm]");
                        else
                            WriteLogLine(("typed text " + std::to_string(i)).c_str());
                    }
                    if (g_onRenamed) return 12; // no roll-over
                    const bool off = trace ? !m_conn.sessionTrace && !m_conn.sessionTraceOn : !g_logFile;
                    return off ? 0 : 13;
                },
                std::chrono::seconds(30));
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(FileText(errors), trace ? "qvauth: the trace file \"" + planted.path +
                                                    "\" belongs to another user; the session is not traced.\n"
                                              : "qvauth: the log file \"" + planted.path +
                                                    "\" belongs to another user; logging is off.\n");
            ExpectUntouched(planted);
            const std::string backup = planted.path.substr(0, planted.path.rfind('.')) + ".Old";
            EXPECT_NE(FileText(backup).find(" exceeded max size of 1000; closing.\n"), std::string::npos)
                << "the first file is not in the backup";
        }
    }
}

// A host that streams screens must not fill the disk: past the log's bound the trace moves to its backup
// and goes on in a fresh file, also when the backup cannot be made.
TEST_F(SessionTrace, RollsOverAtTheLogsBound) {
    g_logMaxSize = 1000;
    const std::string record(40, '\xC1');
    // Where the backup goes: nothing, or a folder of that name, which is never removed, empty or not.
    enum class Backup { kFree, kEmptyFolder, kFolder };
    struct Case {
        const char* name;
        Backup backup;
    } cases[] = {{"stream", Backup::kFree}, {"empty", Backup::kEmptyFolder}, {"blocked", Backup::kFolder}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir + "/" + c.name + ".trc";
        const std::string backup = m_dir + "/" + c.name + ".Old";
        if (c.backup != Backup::kFree) {
            ASSERT_EQ(::mkdir(backup.c_str(), 0700), 0);
        }
        if (c.backup == Backup::kFolder) std::ofstream(backup + "/keep");
        ASSERT_TRUE(OpenSessionTrace(&m_conn, path.c_str()));
        for (int i = 0; i < 200; ++i)
            TraceConnData(&m_conn, record.data(), static_cast<int>(record.size()), "[VLToEm]");
        TraceConnData(&m_conn, "\xC5\xD5\xC4", 3, "[em2vl]");
        EXPECT_EQ(m_conn.sessionTraceOn, 1);
        CloseSessionTrace(&m_conn);
        const std::string trace = FileText(path);
        // The bound, one dump of 194 bytes that passed it, the notice and the last dump at the most.
        EXPECT_LT(trace.size(), 1000u + 194u + 100u) << "the trace goes on growing";
        EXPECT_NE(trace.find("[em2vl]\nLen=3\nData=\n C5 D5 C4 |END|\n"), std::string::npos)
            << "tracing stopped";
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        if (c.backup == Backup::kFree) {
            const std::string old = FileText(backup);
            EXPECT_GT(old.size(), 1000u);
            EXPECT_NE(old.find(" exceeded max size of 1000; closing.\n"), std::string::npos);
            EXPECT_EQ(old.find("[VLToEm]"), 0u);
        } else {
            EXPECT_EQ(trace.find("Could not back up the trace file ("), 0u) << trace.substr(0, 200);
            ASSERT_EQ(::lstat(backup.c_str(), &st), 0) << "the folder was removed";
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(Exists(backup + "/keep"), c.backup == Backup::kFolder);
        }
    }
}

TEST_F(Log, FormattedLinesAreBounded) {
    std::string huge(100000, 'y');
    LogPrintf("%s", huge.c_str());
    std::string log = ReadLog();
    EXPECT_GT(log.size(), 39000u);
    EXPECT_LT(log.size(), 40100u);
    char out[8];
    BytesToHex("\x01\x02\x03\x04", 4, " ", out, sizeof out);
    EXPECT_STREQ(out, " 01 02");
    BytesToHex("", 0, " ", out, sizeof out);
    EXPECT_STREQ(out, "");
}

// A test's log and files are in the temporary folder of its process, which goes with the process.
TEST_F(Log, ATestsFilesAreInItsProcesssTemporaryFolder) {
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_TRUE(tmp && *tmp);
    EXPECT_EQ(std::string(g_logPath).rfind(std::string(tmp) + "/qvauth-engine-", 0), 0u) << g_logPath;
}

TEST_F(Log, DefaultLocationIsAPerUserStateFolder) {
    const char* before = std::getenv("XDG_STATE_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_STATE_HOME", m_dir.c_str(), 1);
    EXPECT_EQ(DefaultLogPath(), m_dir + "/qvauth/Tov.Log");
    g_logPath[0] = 0;
    g_logReopen = 1;
    WriteLogLine("default place");
    EXPECT_TRUE(Exists(m_dir + "/qvauth/Tov.Log"));
    if (before)
        setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
}

} // namespace
