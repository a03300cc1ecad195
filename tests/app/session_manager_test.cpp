// The desktop's session manager against copies of the real program on an X server of the test's own: a
// logout the moment the copy registered, then Die or a cancel; Die while the splash shows; a checkpoint.
// The copy ends when the session ends, with status 0 and its settings saved, and never before.
#include "program_copy.h"
#include "test_host.h"
#include "x_display.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The session manager of the test, told what to send on its standard input; what it saw it prints.
class SessionManager {
  public:
    SessionManager() {
        m_process.start(QStringLiteral(QVAUTH_TEST_SM), QStringList());
        if (!m_process.waitForStarted(kStartMs)) return;
        while (!m_output.contains('\n') && m_process.waitForReadyRead(kStartMs))
            m_output += m_process.readAllStandardOutput();
        const int end = m_output.indexOf('\n');
        if (end > 0) m_address = QString::fromLatin1(m_output.left(end));
        m_output.remove(0, end + 1);
    }
    ~SessionManager() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString address() const { return m_address; }
    void send(const char* command) {
        m_process.write(QByteArray(command) + '\n');
        m_process.waitForBytesWritten(5000);
    }
    // Waits until the manager has seen the line count times in all.
    bool saw(const QByteArray& line, int ms, int count = 1) {
        return wait_until(
            [&] {
                m_process.waitForReadyRead(10);
                m_output += m_process.readAllStandardOutput();
                return m_output.count(line + '\n') >= count;
            },
            ms);
    }

  private:
    QProcess m_process;
    QString m_address;
    QByteArray m_output;
};

// A port on which nothing listens: a session opened to it fails at once.
int refused_port(int* fd) {
    *fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(*fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(*fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

class SessionManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* missing = missing_x_tools(server)) GTEST_SKIP() << missing;
        ASSERT_TRUE(dir.isValid());
        ASSERT_FALSE(manager.address().isEmpty()) << "the session manager listens";
        copy.setDisplay(server.display());
        copy.setEnvironment(QStringLiteral("SESSION_MANAGER"), manager.address());
    }

    // The main window, visible on the display.
    bool MainWindowShows() {
        const QString pid = QString::number(copy.process().processId());
        return !run_tool(server.display(),
                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          pid, QStringLiteral("--name"), QStringLiteral("^Terminal Emulator$")})
                    .trimmed()
                    .isEmpty();
    }

    void ExpectEndedSaved(const char* what) {
        ASSERT_TRUE(copy.ended(kEndMs)) << what << ": the copy must end";
        EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(copy.process().exitCode(), 0) << what;
        EXPECT_TRUE(copy.read(copy.profilePath()).contains("WindowPos=")) << what << ": the settings saved";
    }

    XServer server;
    SessionManager manager;
    QTemporaryDir dir;
    Copy copy{dir.path()};
};

// A logout the desktop sends the moment the copy registered (a copy its autostart started, then a logout):
// the program answers it at once, whatever moment of its start-up it is in. Then either the session ends
// (Die), and so does the copy, saved; or the user cancels the logout, and the copy runs on, its window and
// splash as at any start, until an end signal ends it, saved.
TEST_F(SessionManagerTest, ALogoutDuringTheStartIsAnsweredAndTheCopyEndsWithTheSession) {
    const struct {
        bool cancelled;
        const char* name;
    } cases[] = {{false, "then Die"}, {true, "then cancelled, then SIGTERM"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        copy.writeProfile("[Display]\nSplashScreen=1\n");
        copy.start();
        ASSERT_TRUE(manager.saw("registered", kStartMs, c.cancelled ? 2 : 1));
        manager.send("logout");
        ASSERT_TRUE(manager.saw("save-done 1", kEndMs, c.cancelled ? 2 : 1)) << "the logout is answered";
        if (!c.cancelled) {
            manager.send("die");
            ExpectEndedSaved(c.name);
            continue;
        }
        manager.send("cancel");
        // Past the splash's moment: the copy runs with its main window.
        ASSERT_TRUE(copy.registered(kStartMs));
        QThread::msleep(2500);
        ASSERT_TRUE(copy.running()) << "a cancelled logout ended the copy";
        EXPECT_TRUE(MainWindowShows());
        copy.send(SIGTERM);
        ExpectEndedSaved(c.name);
    }
}

// Die while the splash shows, with no session to open and with default connections to open after the
// splash: the copy ends with status 0 and its settings saved, instead of living on without a window; and
// the next start is a copy of its own, not handed to a copy that has none.
TEST_F(SessionManagerTest, DieWhileTheSplashShowsEndsTheCopyAndTheNextStartRuns) {
    int refusedFd = -1;
    const int port = refused_port(&refusedFd);
    ASSERT_GT(port, 0);
    const struct {
        QByteArray defaultConnections;
        const char* name;
    } cases[] = {
        {"", "no default connections"},
        {"[Default Connections]\nUserConnect001=127.0.0.1;" + QByteArray::number(port) +
             ";3270;;\nUserConnect002=127.0.0.1;" + QByteArray::number(port) + ";T27;;\n",
         "default connections"},
    };
    int registrations = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        copy.writeProfile("[Display]\nSplashScreen=1\n" + c.defaultConnections);
        copy.start();
        ASSERT_TRUE(manager.saw("registered", kStartMs, ++registrations));
        // The splash follows the launch-file registration by a few steps and stays 1.5 s.
        ASSERT_TRUE(copy.registered(kStartMs));
        QThread::msleep(300);
        ASSERT_TRUE(copy.running());
        manager.send("die");
        ExpectEndedSaved(c.name);

        copy.start();
        ASSERT_TRUE(manager.saw("registered", kStartMs, ++registrations));
        ASSERT_TRUE(copy.registered(kStartMs)) << "the next start runs";
        ASSERT_TRUE(wait_until([&] { return MainWindowShows() || !copy.running(); }, kStartMs));
        ASSERT_TRUE(copy.running()) << "the next start was handed to a copy without a window";
        copy.send(SIGTERM);
        ExpectEndedSaved("the next start");
    }
    ::close(refusedFd);
}

// "Save the session now" (a SaveYourself without shutdown, of either type) saves the settings and the
// program goes on with its open host session; a logout the user then cancels leaves it running too. The end
// signal ends it as ever.
TEST_F(SessionManagerTest, ACheckpointSavesAndTheProgramGoesOnWithItsSession) {
    testhost::TestHost host;
    host.negotiate().waitClientClose(testhost::Millis{120000}).start();
    copy.writeProfile("[Display]\nSplashScreen=0\n[Default Connections]\nUserConnect001=127.0.0.1;" +
                      QByteArray::number(host.port()) + ";3270;;\n");
    copy.start();
    ASSERT_TRUE(manager.saw("registered", kStartMs));
    ASSERT_TRUE(copy.registered(kStartMs));
    ASSERT_TRUE(wait_until([&] { return host.connections() == 1 || !copy.running(); }, kStartMs));
    int saves = 0;
    for (const char* request : {"checkpoint", "global", "logout"}) {
        SCOPED_TRACE(request);
        QFile::remove(copy.profilePath());
        manager.send(request);
        ASSERT_TRUE(manager.saw("save-done 1", kEndMs, ++saves));
        if (std::string(request) == "logout") manager.send("cancel");
        QThread::msleep(1000);
        ASSERT_TRUE(copy.running()) << "the program ended";
        EXPECT_TRUE(copy.read(copy.profilePath()).contains("WindowPos=")) << "the settings were saved";
        EXPECT_FALSE(host.clientClosed()) << "the host session was closed";
        EXPECT_TRUE(MainWindowShows());
    }
    copy.send(SIGTERM);
    ExpectEndedSaved("SIGTERM");
    EXPECT_TRUE(host.waitDone(testhost::Millis{kEndMs})) << host.scriptError();
}

} // namespace
