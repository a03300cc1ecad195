// The end signals against copies of the real program: SIGTERM, SIGINT and SIGHUP at each moment of a run
// (before the first window, the splash, a start-up message box, a start-up dialog, a box in the running
// program, the close) end it with status 0 after one save, and the next start is a start of its own; one
// the copy was started with ignored stays ignored, and another copy's lock on the profile holds no end up.
#include "child_process.h"
#include "program_copy.h"
#include "test_host.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <ostream>
#include <netinet/in.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Counts the replacements of one file in a folder (each profile write puts a new file in place).
class FileReplacements {
  public:
    FileReplacements(const QString& folder, QByteArray name) : m_name(std::move(name)) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~FileReplacements() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0; }
    int count() {
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t size;
        while ((size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (char* at = buffer; at < buffer + size;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                if (event->len && m_name == event->name) ++m_count;
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_count;
    }

  private:
    int m_fd = -1;
    QByteArray m_name;
    int m_count = 0;
};

// A port on which nothing listens: a connection to it is refused at once.
class RefusedPort {
  public:
    RefusedPort() {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~RefusedPort() { ::close(m_fd); }
    int port() const { return m_port; }

  private:
    int m_fd = -1;
    int m_port = 0;
};

enum class Moment { BeforeWindow, Splash, StartUpBox, StartUpDialog, SessionBox, Close };

struct MomentCase {
    Moment moment;
    const char* name;
};
void PrintTo(const MomentCase& c, std::ostream* out) {
    *out << c.name;
}

const MomentCase kMoments[] = {
    {Moment::BeforeWindow, "BeforeTheFirstWindow"},        {Moment::Splash, "DuringTheSplash"},
    {Moment::StartUpBox, "DuringAStartUpMessageBox"},      {Moment::StartUpDialog, "DuringAStartUpDialog"},
    {Moment::SessionBox, "DuringABoxOfTheRunningProgram"}, {Moment::Close, "DuringTheClose"},
};

struct SignalCase {
    int signal;
    const char* name;
};
const SignalCase kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

QByteArray many_links(int count) {
    QByteArray text = "[WebLinks]\nNumUserLinks=" + QByteArray::number(count) + "\n";
    for (int i = 0; i < count; ++i)
        text += "UserLink" + QByteArray::number(i) + "=A|Link " + QByteArray::number(i) +
                "|https://example.org/" + QByteArray::number(i) + "|\n";
    return text;
}

class EndSignal : public ::testing::TestWithParam<MomentCase> {
  protected:
    QTemporaryDir dir;
};

// Each signal at the moment, three copies at once: each ends by itself in time with status 0, its settings
// saved as by one close, and a new start afterwards runs as a copy of its own (nothing is left holding
// the single-instance lock) and ends the same way.
TEST_P(EndSignal, EndsOnceWithStatusZeroAndTheNextStartRuns) {
    const Moment moment = GetParam().moment;
    ASSERT_TRUE(dir.isValid());
    RefusedPort refused;
    ASSERT_GT(refused.port(), 0);

    struct Run {
        const SignalCase& signal;
        Copy copy;
        std::unique_ptr<testhost::TestHost> host;
        std::unique_ptr<FileReplacements> saves;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const SignalCase& signal : kSignals)
        runs.push_back(std::make_unique<Run>(
            Run{signal, Copy(dir.filePath(QString::fromLatin1(signal.name))), nullptr, nullptr}));

    for (auto& run : runs) {
        Copy& copy = run->copy;
        QByteArray profile = "[Settings]\nDebug=3\n[Display]\nSplashScreen=";
        profile += moment == Moment::Splash || moment == Moment::BeforeWindow ? "1\n" : "0\n";
        QStringList arguments;
        if (moment == Moment::StartUpBox)
            arguments << QStringLiteral("Connection 127.0.0.1,4,,%1").arg(refused.port());
        if (moment == Moment::StartUpDialog) {
            QFile launch(copy.path("session.tov"));
            ASSERT_TRUE(launch.open(QIODevice::WriteOnly));
            arguments << launch.fileName();
        }
        if (moment == Moment::SessionBox) {
            // A default connection the host ends at once: "Connection gone" waits in the main loop.
            run->host = std::make_unique<testhost::TestHost>();
            testhost::NegotiationOptions negotiation;
            negotiation.terminalTypes = {"IBM-3278-2"};
            run->host->negotiate(negotiation).pause(testhost::Millis{200}).close().start();
            profile += "[Default Connections]\nUserConnect001=127.0.0.1;" +
                       QByteArray::number(run->host->port()) + ";3270;;\n";
        }
        if (moment == Moment::Close) profile += many_links(10000);
        copy.writeProfile(profile);
        copy.start(arguments);
    }

    for (auto& run : runs) {
        Copy& copy = run->copy;
        const char* name = run->signal.name;
        switch (moment) {
        case Moment::BeforeWindow:
            ASSERT_TRUE(
                wait_until([&] { return copy.catches(run->signal.signal) || !copy.running(); }, kStartMs) &&
                copy.running())
                << name << " is caught from the start";
            break;
        case Moment::Splash:
            // The splash follows the registration by a few steps and stays 1.5 s.
            ASSERT_TRUE(copy.registered(kStartMs)) << name;
            QThread::msleep(300);
            break;
        case Moment::StartUpBox:
            ASSERT_TRUE(copy.logged("cannot connect slot", kStartMs)) << name;
            QThread::msleep(500);
            break;
        case Moment::StartUpDialog:
            ASSERT_TRUE(copy.registered(kStartMs)) << name;
            QThread::msleep(1000);
            break;
        case Moment::SessionBox:
            ASSERT_TRUE(run->host->waitDone(testhost::Millis{kStartMs})) << name << run->host->scriptError();
            QThread::msleep(1000);
            break;
        case Moment::Close:
            ASSERT_TRUE(copy.registered(kStartMs)) << name;
            QThread::msleep(500);
            break;
        }
        ASSERT_TRUE(copy.running()) << name << ": still running before the signal";
        run->saves = std::make_unique<FileReplacements>(copy.path("config/qvauth"), "qvauth.ini");
        ASSERT_TRUE(run->saves->watching());
        copy.send(run->signal.signal);
        if (moment == Moment::Close) {
            // The signal again while the close saves its 10,000 links, and once more when its first
            // write is in place.
            QThread::msleep(30);
            if (copy.running()) copy.send(run->signal.signal);
            ASSERT_TRUE(wait_until([&] { return run->saves->count() > 0 || !copy.running(); }, kEndMs))
                << name;
            if (copy.running()) copy.send(run->signal.signal);
        }
    }

    std::vector<QByteArray> savedAtEnd;
    for (auto& run : runs) {
        Copy& copy = run->copy;
        const char* name = run->signal.name;
        ASSERT_TRUE(copy.ended(kEndMs)) << name << ": the copy must end by itself";
        EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit) << name << ": no crash";
        EXPECT_EQ(copy.process().exitCode(), 0) << name;
        EXPECT_TRUE(copy.read(copy.profilePath()).contains("WindowPos=")) << name << ": the close saved";
        savedAtEnd.push_back(copy.read(copy.profilePath()));
        // The next start's default connection is refused at once, not left in a silent negotiation.
        run->host.reset();
    }

    // The next start: a copy of its own that runs on until it is ended. Its close is a plain one: it
    // finds the profile as it saves it itself (a save repeated in the middle of the close would not
    // have left the same values).
    for (size_t i = 0; i < runs.size(); ++i) {
        Copy& copy = runs[i]->copy;
        const char* name = runs[i]->signal.name;
        copy.start();
        ASSERT_TRUE(copy.registered(kStartMs)) << name << ": the next start runs";
        QThread::msleep(moment == Moment::Splash || moment == Moment::BeforeWindow ? 2500 : 500);
        ASSERT_TRUE(copy.running()) << name << ": the next start handed nothing to an old copy";
        copy.send(SIGTERM);
        ASSERT_TRUE(copy.ended(kEndMs)) << name;
        EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(copy.process().exitCode(), 0) << name;
        EXPECT_EQ(copy.read(copy.profilePath()).toStdString(), savedAtEnd[i].toStdString())
            << name << ": the signalled end saved as one close does";
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, EndSignal, ::testing::ValuesIn(kMoments),
                         [](const ::testing::TestParamInfo<MomentCase>& info) {
                             return std::string(info.param.name);
                         });

// A signal the copy was started with set to be ignored stays ignored: nohup's SIGHUP when its terminal
// closes, the Ctrl-C of a script that started it in the background. The copy runs on through it, and the
// other end signals still end it with one save.
TEST(EndSignalIgnored, StaysIgnoredAndTheOthersStillEnd) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<std::unique_ptr<Copy>> copies;
    for (const SignalCase& ignored : kSignals) {
        copies.push_back(std::make_unique<Copy>(dir.filePath(QString::fromLatin1(ignored.name))));
        copies.back()->writeProfile("[Display]\nSplashScreen=0\n");
        copies.back()->start({}, ignored.signal);
    }
    for (size_t i = 0; i < copies.size(); ++i) {
        Copy& copy = *copies[i];
        const SignalCase& ignored = kSignals[i];
        const SignalCase& other = kSignals[(i + 1) % copies.size()];
        SCOPED_TRACE(ignored.name);
        ASSERT_TRUE(copy.registered(kStartMs));
        EXPECT_TRUE(copy.ignores(ignored.signal));
        EXPECT_FALSE(copy.catches(ignored.signal)) << "a handler was put over the ignored signal";
        EXPECT_TRUE(copy.catches(other.signal));
        copy.send(ignored.signal);
    }
    // What a caught signal would have ended meanwhile (each end takes a fraction of this).
    QThread::msleep(2000);
    for (size_t i = 0; i < copies.size(); ++i) {
        Copy& copy = *copies[i];
        const SignalCase& other = kSignals[(i + 1) % copies.size()];
        SCOPED_TRACE(kSignals[i].name);
        ASSERT_TRUE(copy.running()) << "the ignored signal ended the copy";
        EXPECT_FALSE(copy.read(copy.profilePath()).contains("WindowPos=")) << "the ignored signal saved";
        copy.send(other.signal);
        ASSERT_TRUE(copy.ended(kEndMs)) << other.name;
        EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.process().exitCode(), 0);
        EXPECT_TRUE(copy.read(copy.profilePath()).contains("WindowPos=")) << other.name << " saved";
    }
}

// Another copy keeps the profile folder's lock and goes on rewriting the profile. SIGTERM ends the program
// within seconds all the same: its close waits for no lock (it waited a minute for the frame's save and
// another for the recent-file list), saves without the lock, says so in the log and exits 0.
TEST(EndSignalBehindALock, EndsAtOnceWhileAnotherCopyKeepsWriting) {
    // Generous for a close that takes a fraction of a second, and well within one wait's minute.
    constexpr int kEndBehindALockMs = 30000;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy copy(dir.path());
    copy.writeProfile("[Settings]\nDebug=3\n[Display]\nSplashScreen=0\n");
    copy.start();
    ASSERT_TRUE(copy.registered(kStartMs));
    RewritingCopy writer(copy.path("config/qvauth").toStdString(), copy.profilePath().toStdString(),
                         copy.read(copy.profilePath()).toStdString(), 6000);
    ASSERT_TRUE(copy.running());
    copy.send(SIGTERM);
    ASSERT_TRUE(copy.ended(kEndBehindALockMs)) << "the end waited for the other copy's lock";
    EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.process().exitCode(), 0);
    EXPECT_EQ(copy.read(copy.path("state/qvauth/Tov.Log")).count("is written without its lock"), 1);
}

} // namespace
