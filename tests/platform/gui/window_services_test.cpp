#include "gui_handles.h"
#include "file_lock.h"
#include "gui_help.h"
#include "gui_instance.h"
#include "gui_messagebox.h"
#include "gui_placement.h"
#include "gui_timers.h"
#include "captured_diagnostics.h"
#include "captured_stderr.h"
#include "no_file_locks.h"
#include "messages.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void process_events_for(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(Timers, TicksCarryTheirIdUntilKilled) {
    std::vector<UINT> ticks;
    WindowTimers* timers = nullptr;
    WindowTimers owner([&](UINT id) {
        ticks.push_back(id);
        if (id == 321) timers->KillTimer(321); // a one-shot timer kills itself in its handler
    });
    timers = &owner;
    EXPECT_EQ(owner.SetTimer(321, 10), 321u);
    EXPECT_EQ(owner.SetTimer(555, 10), 555u);
    EXPECT_EQ(owner.SetTimer(0, 10), 0u);
    QElapsedTimer clock;
    clock.start();
    while (std::count(ticks.begin(), ticks.end(), 555u) < 3 && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(owner.IsActive(321));
    EXPECT_TRUE(owner.IsActive(555));
    EXPECT_EQ(std::count(ticks.begin(), ticks.end(), 321u), 1);
    EXPECT_GE(std::count(ticks.begin(), ticks.end(), 555u), 3);
    EXPECT_TRUE(owner.KillTimer(555));
    EXPECT_FALSE(owner.KillTimer(555));
}

TEST(MessageBoxes, AHookSeesTheTextAndAnswers) {
    SetMessageBoxTitle(QStringLiteral("App Title"));
    std::vector<MessageBoxCall> calls;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        calls.push_back(call);
        return IDNO;
    });
    EXPECT_EQ(
        MessageBox(nullptr, QStringLiteral("Question?"), QStringLiteral("Note"), MB_YESNO | MB_ICONQUESTION),
        IDNO);
    EXPECT_EQ(AfxMessageBox(QStringLiteral("Plain")), IDNO);
    SetMessageBoxHook(nullptr);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].caption, QStringLiteral("Note"));
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[1].caption, QStringLiteral("App Title"));
    EXPECT_EQ(calls[1].text, QStringLiteral("Plain"));
}

class MessageCatcher : public QWidget {
  public:
    std::vector<UINT> messages;

  protected:
    bool event(QEvent* e) override {
        if (e->type() == WindowMessageEvent::EventType()) {
            messages.push_back(static_cast<WindowMessageEvent*>(e)->m_message);
            return true;
        }
        return QWidget::event(e);
    }
};

TEST(WindowHandles, PostsReachLiveWindowsOnly) {
    InstallWindowPostHook();
    auto live = std::make_unique<MessageCatcher>();
    auto gone = std::make_unique<MessageCatcher>();
    HWND liveHandle = RegisterWindowHandle(live.get());
    HWND goneHandle = RegisterWindowHandle(gone.get());
    EXPECT_NE(liveHandle, goneHandle);
    gone.reset();
    EXPECT_EQ(WidgetFromHandle(goneHandle), nullptr);
    EXPECT_TRUE(PostMessage(liveHandle, 0x558, 0, 0));
    EXPECT_FALSE(PostMessage(goneHandle, 0x558, 0, 0));
    EXPECT_FALSE(PostMessage(nullptr, 0x558, 0, 0));
    QApplication::processEvents();
    EXPECT_EQ(live->messages, std::vector<UINT>{0x558u});
    SetPostMessageHook(nullptr);
}

TEST(SingleInstance, AnotherCopyRaisesTheRegisteredWindow) {
    const QString name = QStringLiteral("WC_TEST_CLASS");
    EXPECT_EQ(ActivateWindowOfClass(name, 300), CopyAsked::NoCopy) << "nobody has registered the class yet";

    // A socket left behind by a copy that was killed does not block the next one.
    QFile stale(WindowClassServerName(name));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();

    QWidget window;
    window.show();
    window.showMinimized();
    WindowClassServer server;
    ASSERT_TRUE(server.Register(name, &window));
    int activations = 0;
    QObject::connect(&server, &WindowClassServer::activated, [&] { ++activations; });

    // The asking side blocks, so it runs in a second process in real use; here the answer comes from this
    // process's event loop while a helper thread asks.
    CopyAsked answered = CopyAsked::NoCopy;
    std::thread asker([&] { answered = ActivateWindowOfClass(name, 10000); });
    QElapsedTimer clock;
    clock.start();
    while (activations == 0 && clock.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    process_events_for(50);
    asker.join();
    EXPECT_EQ(answered, CopyAsked::Answered);
    EXPECT_EQ(activations, 1);
    EXPECT_FALSE(window.isMinimized());
}

// Points XDG_RUNTIME_DIR and TMPDIR elsewhere for one test and puts them back afterwards.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const QByteArray* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

  private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

constexpr uid_t kOtherUser = 65534; // nobody

TEST(SingleInstance, WithoutRuntimeFolderTheSocketLivesInAPrivateFolder) {
    enum class Before { Nothing, OwnOpenFolder, OtherUsersFolder, LinkToOwnFolder };
    struct Case {
        const char* what;
        Before before;
        bool usable;
    };
    const Case cases[] = {
        {"no folder yet", Before::Nothing, true},
        {"own folder left open to all", Before::OwnOpenFolder, true},
        {"folder made by another user", Before::OtherUsersFolder, false},
        {"symbolic link to a folder", Before::LinkToOwnFolder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before == Before::OtherUsersFolder && geteuid() != 0)
            continue; // only root can give a folder away
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QByteArray tmpPath = QFile::encodeName(tmp.path());
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv tmpdir("TMPDIR", &tmpPath);
        const QByteArray folder = tmpPath + "/qvauth-" + QByteArray::number(getuid());
        if (c.before == Before::OwnOpenFolder || c.before == Before::OtherUsersFolder) {
            ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
            ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
            if (c.before == Before::OtherUsersFolder) {
                ASSERT_EQ(::chown(folder.constData(), kOtherUser, kOtherUser), 0);
            }
        }
        if (c.before == Before::LinkToOwnFolder) {
            const QByteArray target = tmpPath + "/elsewhere";
            ASSERT_EQ(::mkdir(target.constData(), 0700), 0);
            ASSERT_EQ(::symlink(target.constData(), folder.constData()), 0);
        }

        const QString name = WindowClassServerName(QStringLiteral("WC_TEST_CLASS"));
        QWidget window;
        WindowClassServer server;
        if (!c.usable) {
            EXPECT_TRUE(name.isEmpty()) << name.toStdString();
            EXPECT_FALSE(server.Register(QStringLiteral("WC_TEST_CLASS"), &window));
            EXPECT_EQ(ActivateWindowOfClass(QStringLiteral("WC_TEST_CLASS"), 300), CopyAsked::NoCopy);
            continue;
        }
        EXPECT_EQ(name.toStdString(), folder.toStdString() + "/WC_TEST_CLASS");
        struct stat st;
        ASSERT_EQ(::lstat(folder.constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_TRUE(server.Register(QStringLiteral("WC_TEST_CLASS"), &window));
        EXPECT_TRUE(QFileInfo::exists(name));
    }
}

// A runtime folder of one case, and the socket of WC_TEST_CLASS in it, for a copy a test makes by hand.
struct TestClassPlace {
    QTemporaryDir dir;
    QByteArray path = QFile::encodeName(dir.path());
    ScopedEnv runtime{"XDG_RUNTIME_DIR", &path};
    QByteArray name = QFile::encodeName(WindowClassServerName(QStringLiteral("WC_TEST_CLASS")));

    bool usable() const {
        return dir.isValid() && static_cast<size_t>(name.size()) < sizeof sockaddr_un::sun_path;
    }
    sockaddr_un address() const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(),
                    std::min(sizeof address.sun_path - 1, static_cast<size_t>(name.size())));
        return address;
    }
};

// Whether this process's copy answers a start for WC_TEST_CLASS. The asking side blocks, so a helper thread
// asks while this thread runs the event loop that answers.
bool answers_for_test_class() {
    std::atomic<bool> answered{false}, finished{false};
    std::thread asker([&] {
        answered = ActivateWindowOfClass(QStringLiteral("WC_TEST_CLASS"), 3000) == CopyAsked::Answered;
        finished = true;
    });
    QElapsedTimer wait;
    wait.start();
    while (!finished && wait.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    asker.join();
    return answered;
}

// Whether a starting copy runs is decided by the lock of a running copy: a socket left by a killed copy is
// taken over. A copy that holds the lock keeps the class, but a request counts as handed over only once it
// is answered: a process that listens and never accepts (a stopped copy's socket is the same) gets the
// request queued and no more, and one whose socket takes no more connections gets nothing.
TEST(SingleInstance, TheLockOfARunningCopyDecides) {
    enum class Found { KilledCopy, BusyCopy, FullCopy };
    const struct {
        const char* what;
        Found found;
        WindowClassServer::Claim claim;
    } cases[] = {
        {"the socket of a copy that was killed", Found::KilledCopy, WindowClassServer::Claimed},
        {"a process that listens and never accepts", Found::BusyCopy, WindowClassServer::Unanswered},
        {"a copy whose socket takes no more connections", Found::FullCopy, WindowClassServer::Unanswered},
    };
    constexpr int kClaimMs = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestClassPlace place;
        ASSERT_TRUE(place.usable());
        const QByteArray& name = place.name;
        sockaddr_un address = place.address();

        // The other copy, made by hand: its socket, and unless it was killed, its lock.
        const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        int lock = -1, filler = -1;
        if (c.found != Found::KilledCopy) {
            ASSERT_EQ(::listen(listener, c.found == Found::FullCopy ? 0 : 8), 0);
            lock = ::open((name + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        }
        if (c.found == Found::FullCopy) {
            // A queue of one connection that nobody takes.
            filler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }

        QElapsedTimer clock;
        clock.start();
        WindowClassServer server;
        EXPECT_EQ(server.ClaimClass(QStringLiteral("WC_TEST_CLASS"), kClaimMs), c.claim);
        EXPECT_LT(clock.elapsed(), kClaimMs + 3000);
        EXPECT_EQ(server.IsRegistered(), c.claim == WindowClassServer::Claimed);

        if (c.found == Found::KilledCopy) {
            EXPECT_TRUE(answers_for_test_class()) << "the new copy answers on the name now";
        }
        if (c.found == Found::BusyCopy) {
            // The request was made: it lies on the socket, unanswered.
            const int taken = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            ASSERT_GE(taken, 0);
            pollfd readable{taken, POLLIN, 0};
            ASSERT_EQ(::poll(&readable, 1, 5000), 1);
            char request[16] = {};
            EXPECT_EQ(std::string(request, static_cast<size_t>(std::max<ssize_t>(
                                               ::recv(taken, request, sizeof request, 0), 0))),
                      "activate\n");
            ::close(taken);
        }
        server.Unregister();
        for (int fd : {listener, lock, filler})
            if (fd >= 0) ::close(fd);
    }
}

// The other copy here is a second server of this process (the lock is per open file, so it keeps this one
// out as another process would); the starting copy claims on a thread of its own, as the asking side blocks.
// Its close has begun: the start hands it nothing and waits for its end, unless the close is called off,
// outlasts the time given for it, or this program is to end meanwhile.
TEST(SingleInstance, AStartDuringAnotherCopysCloseWaitsForItsEnd) {
    enum class Then { Ends, CalledOff, Lasts, ProgramEnds };
    const struct {
        const char* what;
        Then then;
        WindowClassServer::Claim claim;
    } cases[] = {
        {"the close ends", Then::Ends, WindowClassServer::Claimed},
        {"the close is called off", Then::CalledOff, WindowClassServer::AnotherCopy},
        {"the close outlasts its time", Then::Lasts, WindowClassServer::StillEnding},
        {"this program is to end meanwhile", Then::ProgramEnds, WindowClassServer::WaitCutShort},
    };
    constexpr int kAnswerMs = 1000, kEndingMs = 1500, kThenMs = 300;
    static std::atomic<bool> programEnds;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestClassPlace place;
        ASSERT_TRUE(place.usable());
        programEnds = false;
        SetLockWaitEnd([] { return programEnds.load(); });
        QWidget window;
        WindowClassServer closing;
        ASSERT_TRUE(closing.Register(QStringLiteral("WC_TEST_CLASS"), &window));
        closing.StopTakingRequests();
        EXPECT_FALSE(closing.IsRegistered()) << "no request is taken from here on";

        std::atomic<bool> released{false}, claimedAfterRelease{false}, finished{false};
        std::atomic<int> claim{-1};
        std::unique_ptr<QThread> start(QThread::create([&] {
            WindowClassServer server;
            claim = server.ClaimClass(QStringLiteral("WC_TEST_CLASS"), kAnswerMs,
                                      c.then == Then::Lasts ? kEndingMs : 30000);
            claimedAfterRelease = released.load();
            finished = true;
        }));
        start->start();
        process_events_for(kThenMs);
        EXPECT_FALSE(finished) << "the start went on while the close had not ended";
        if (c.then == Then::Ends) {
            released = true;
            closing.Unregister();
        }
        if (c.then == Then::CalledOff) closing.TakeRequests();
        if (c.then == Then::ProgramEnds) programEnds = true;
        QElapsedTimer wait;
        wait.start();
        while (!finished && wait.elapsed() < 20000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        start->wait();
        EXPECT_EQ(claim, c.claim);
        if (c.then == Then::Ends) {
            EXPECT_TRUE(claimedAfterRelease) << "claimed only once the other copy let go";
        }
        if (c.then == Then::CalledOff) {
            EXPECT_TRUE(closing.IsRegistered()) << "it takes requests again";
        }
        SetLockWaitEnd(nullptr);
    }
}

// A runtime folder where the lock cannot be made (read-only; another user's, kept by su or sudo -E) is passed
// over as an unset one is: the lock and the socket go into the private folder, and a second start is
// handed to the first.
TEST(SingleInstance, ARuntimeFolderThatCannotHoldTheLockIsPassedOver) {
    enum class Folder { ReadOnly, OtherUsers, NotAFolder };
    const struct {
        const char* what;
        Folder folder;
    } cases[] = {
        {"a read-only folder", Folder::ReadOnly},
        {"another user's folder", Folder::OtherUsers},
        {"a file, not a folder", Folder::NotAFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.folder == Folder::ReadOnly && geteuid() == 0) continue;   // root writes there all the same
        if (c.folder == Folder::OtherUsers && geteuid() != 0) continue; // only root can give a folder away
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QByteArray tmpPath = QFile::encodeName(tmp.path());
        const QByteArray runtimePath = tmpPath + "/runtime";
        if (c.folder == Folder::NotAFolder) {
            QFile file(QFile::decodeName(runtimePath));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            ASSERT_EQ(::mkdir(runtimePath.constData(), 0700), 0);
        }
        if (c.folder == Folder::ReadOnly) {
            ASSERT_EQ(::chmod(runtimePath.constData(), 0500), 0);
        }
        if (c.folder == Folder::OtherUsers) {
            ASSERT_EQ(::chown(runtimePath.constData(), kOtherUser, kOtherUser), 0);
        }
        ScopedEnv runtime("XDG_RUNTIME_DIR", &runtimePath);
        ScopedEnv tmpdir("TMPDIR", &tmpPath);

        const QByteArray name = QFile::encodeName(WindowClassServerName(QStringLiteral("WC_TEST_CLASS")));
        EXPECT_EQ(name.toStdString(),
                  (tmpPath + "/qvauth-" + QByteArray::number(getuid()) + "/WC_TEST_CLASS").toStdString());
        CapturedDiagnostics diagnostics;
        WindowClassServer first;
        EXPECT_EQ(first.ClaimClass(QStringLiteral("WC_TEST_CLASS")), WindowClassServer::Claimed);
        EXPECT_TRUE(answers_for_test_class()) << "the second start is handed to the first";
        EXPECT_EQ(diagnostics.Count("cannot be kept out"), 0);
        struct stat st;
        EXPECT_NE(::lstat((runtimePath + "/WC_TEST_CLASS.lock").constData(), &st), 0)
            << "nothing was left in the runtime folder";
    }
}

// Where no folder can hold the lock, the copy starts and says once, on standard error and in the log, that a
// second copy cannot be kept out.
TEST(SingleInstance, WhereNoFolderCanHoldTheLockTheCopySaysSo) {
    enum class Blocked { PrivateFolderIsALink, LockFileIsALink };
    const struct {
        const char* what;
        Blocked blocked;
        WindowClassServer::Claim claim;
        const char* reason;
    } cases[] = {
        {"the private folder is a link", Blocked::PrivateFolderIsALink, WindowClassServer::Unavailable,
         "no folder of this user"},
        {"the lock file is a link", Blocked::LockFileIsALink, WindowClassServer::ClaimedWithoutLock,
         "cannot be made"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QByteArray tmpPath = QFile::encodeName(tmp.path());
        const QByteArray folder = tmpPath + "/qvauth-" + QByteArray::number(getuid());
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        ScopedEnv tmpdir("TMPDIR", &tmpPath);
        if (c.blocked == Blocked::PrivateFolderIsALink) {
            ASSERT_EQ(::mkdir((tmpPath + "/elsewhere").constData(), 0700), 0);
            ASSERT_EQ(::symlink((tmpPath + "/elsewhere").constData(), folder.constData()), 0);
        } else {
            ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
            ASSERT_EQ(
                ::symlink((tmpPath + "/target").constData(), (folder + "/WC_TEST_CLASS.lock").constData()),
                0);
        }
        CapturedDiagnostics diagnostics;
        WindowClassServer::Claim claim;
        std::string said;
        WindowClassServer server;
        {
            CapturedStandardError standardError;
            claim = server.ClaimClass(QStringLiteral("WC_TEST_CLASS"), 300);
            said = standardError.Text();
        }
        EXPECT_EQ(claim, c.claim);
        const std::string text = "a second copy of the program cannot be kept out";
        ASSERT_NE(said.find(text), std::string::npos) << said;
        EXPECT_EQ(said.find(text), said.rfind(text)) << "said once: " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(diagnostics.Count(text), 1);
    }
}

// A folder whose file system keeps no locks fails flock the same way at every start: that is not a running
// copy. The copy claims the class without the lock and says once, on standard error and in the log, that a
// second copy cannot be kept out; a copy that answers on the socket still takes the start (the claimed copy
// answers the next one), and one that listens and never answers is told apart.
TEST(SingleInstance, WhereTheFolderKeepsNoLocksTheCopyStartsAndSaysSo) {
    enum class Found { Nothing, KilledCopy, ListeningCopy };
    const struct {
        const char* what;
        Found found;
        WindowClassServer::Claim claim;
    } found[] = {
        {"no other copy", Found::Nothing, WindowClassServer::ClaimedWithoutLock},
        {"the socket of a copy that was killed", Found::KilledCopy, WindowClassServer::ClaimedWithoutLock},
        {"a process that listens and never accepts", Found::ListeningCopy, WindowClassServer::Unanswered},
    };
    for (const int error : {ENOLCK, EOPNOTSUPP, ENOSYS, EINVAL}) {
        for (const auto& c : found) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::strerror(error));
            TestClassPlace place;
            ASSERT_TRUE(place.usable());
            sockaddr_un address = place.address();
            const int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (c.found != Found::Nothing) {
                ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            }
            if (c.found == Found::ListeningCopy) {
                ASSERT_EQ(::listen(other, 8), 0);
            }

            CapturedDiagnostics diagnostics;
            WindowClassServer::Claim claim;
            std::string said;
            WindowClassServer server;
            {
                CapturedStandardError standardError;
                NoFileLocks noLocks(error);
                claim = server.ClaimClass(QStringLiteral("WC_TEST_CLASS"), 1000);
                said = standardError.Text();
            }
            EXPECT_EQ(claim, c.claim);
            const bool claimed = c.claim == WindowClassServer::ClaimedWithoutLock;
            EXPECT_EQ(server.IsRegistered(), claimed);
            const std::string text = "cannot be kept out";
            EXPECT_EQ(said.find(text) != std::string::npos, claimed) << said;
            if (claimed) {
                EXPECT_EQ(said.find(text), said.rfind(text)) << "said once: " << said;
                EXPECT_NE(said.find(std::strerror(error)), std::string::npos) << said;
            }
            EXPECT_EQ(diagnostics.Count(text), claimed ? 1 : 0);
            if (claimed) {
                EXPECT_TRUE(answers_for_test_class()) << "the next start is handed to it";
            }
            server.Unregister();
            ::close(other);
        }
    }
}

TEST(SingleInstance, ASocketOfAnotherUserIsNotAsked) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can hand a socket to another user";
    QTemporaryDir runtimeDir;
    ASSERT_TRUE(runtimeDir.isValid());
    const QByteArray runtimePath = QFile::encodeName(runtimeDir.path());
    ScopedEnv runtime("XDG_RUNTIME_DIR", &runtimePath);
    const QString name = WindowClassServerName(QStringLiteral("WC_TEST_CLASS"));

    // Someone else listens where this user's copy would be, ready to tell every new copy to quit.
    QLocalServer impostor;
    impostor.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(impostor.listen(name));
    ASSERT_EQ(::chown(QFile::encodeName(name).constData(), kOtherUser, kOtherUser), 0);
    int asked = 0;
    QObject::connect(&impostor, &QLocalServer::newConnection, [&] {
        while (QLocalSocket* socket = impostor.nextPendingConnection()) {
            ++asked;
            socket->write("done\n");
            socket->flush();
        }
    });

    std::atomic<bool> answered{true};
    std::atomic<bool> finished{false};
    std::thread asker([&] {
        answered = ActivateWindowOfClass(QStringLiteral("WC_TEST_CLASS"), 1000) != CopyAsked::NoCopy;
        finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!finished && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    asker.join();
    EXPECT_FALSE(answered);
    EXPECT_EQ(asked, 0);
}

TEST(Help, OpensThePageAtTheAnchor) {
    QTemporaryDir dir;
    QString page = dir.filePath(QStringLiteral("help.html"));
    SetHelpFile(page);
    QUrl opened;
    SetHelpOpenHook([&](const QUrl& url) {
        opened = url;
        return true;
    });
    EXPECT_FALSE(WinHelp(QStringLiteral("fonts"))) << "no page, nothing opens";
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
    file.close();
    EXPECT_TRUE(WinHelp(QStringLiteral("fonts")));
    EXPECT_EQ(opened.fragment(), QStringLiteral("fonts"));
    EXPECT_EQ(opened.toLocalFile(), QFileInfo(page).absoluteFilePath());
    SetHelpOpenHook(nullptr);
    SetHelpFile(QString());
}

// Without a browser on the machine help still shows: in the program's own window, at the anchor, and a
// link inside the page moves within it.
TEST(Help, OwnWindowShowsThePageAndFollowsItsLinks) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("help.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray html = "<html><head><title>Emulator Help</title></head><body><h1 id=\"contents\">Contents</h1>"
                      "<p><a href=\"#keys\">Keys</a></p>";
    for (int i = 0; i < 200; ++i)
        html += "<p>filler line</p>";
    html += "<h2 id=\"keys\">Keys</h2><p>The key list.</p>";
    for (int i = 0; i < 200; ++i)
        html += "<p>more filler</p>";
    html += "</body></html>";
    file.write(html);
    file.close();
    SetHelpFile(page);
    SetHelpOpenHook(nullptr);

    ASSERT_TRUE(WinHelp(QStringLiteral("contents")));
    QPointer<QTextBrowser> window = HelpWindow();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Emulator Help"));
    EXPECT_EQ(window->source().toLocalFile(), QFileInfo(page).absoluteFilePath());
    EXPECT_TRUE(window->toPlainText().contains(QStringLiteral("The key list.")));
    const int atContents = window->verticalScrollBar()->value();
    EXPECT_LT(atContents, 100) << "at the top, where the contents are";

    // The link, reached with Tab and followed with Return, scrolls to its heading.
    window->activateWindow();
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Tab);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(window->source().fragment(), QStringLiteral("keys"));
    EXPECT_GT(window->verticalScrollBar()->value(), atContents + 500) << "past the filler, at the heading";

    // Another context reuses the window.
    ASSERT_TRUE(WinHelp(QStringLiteral("contents")));
    EXPECT_EQ(HelpWindow(), window.data());

    // Asked from a modal dialog, the window is that dialog's, so the dialog does not block it.
    QDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        WinHelp(QStringLiteral("keys"));
        dialog.reject();
    });
    dialog.exec();
    EXPECT_TRUE(window.isNull()) << "the top-level one made way";
    ASSERT_TRUE(HelpWindow());
    EXPECT_EQ(HelpWindow()->parentWidget(), &dialog);
    EXPECT_TRUE(HelpWindow()->isWindow());
    window = HelpWindow();
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    SetHelpFile(QString());
}

TEST(Placement, FrameLiesWhollyInTheArea) {
    const QMargins titled(4, 24, 4, 4);
    const struct {
        QRect frame;
        QMargins margins;
        QRect area;
        QRect client;
    } cases[] = {
        // Against the right edge, 8 pixels down: the title bar starts at 8, the client below it.
        {QRect(854, 8, 426, 256), titled, QRect(0, 0, 1280, 1024), QRect(858, 32, 418, 228)},
        // Reaching below the bottom: moved up until the lower border is on the screen.
        {QRect(256, 399, 768, 668), titled, QRect(0, 0, 1280, 1024), QRect(260, 380, 760, 640)},
        // Larger than the area: as large as the area.
        {QRect(-50, -20, 900, 700), QMargins(), QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)},
        // A second screen to the right, with a panel at its top.
        {QRect(100, 0, 400, 300), titled, QRect(1280, 30, 1024, 738), QRect(1284, 54, 392, 272)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClientRectInArea(c.frame, c.margins, c.area), c.client)
            << c.frame.x() << "," << c.frame.y();
}

// Help opens on the screen of the main window and wholly on it, also when the dialog that asks for it
// sits low on the screen.
TEST(Help, WindowOpensWhollyOnTheMainWindowsScreen) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("help.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Help</title></head><body><h1 id=\"contents\">Contents</h1></body></html>");
    file.close();
    SetHelpFile(page);
    SetHelpOpenHook(nullptr);

    QMainWindow main;
    main.setGeometry(20, 40, 500, 300);
    main.show();
    EXPECT_EQ(ProgramMainWindow(), &main);
    const QRect area = ScreenAreaOf(&main);
    ASSERT_GT(area.height(), 0);

    QDialog dialog(&main);
    dialog.setGeometry(area.left() + 40, area.bottom() - 260, 300, 200);
    QRect frame, client;
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(WinHelp(QStringLiteral("contents")));
        QApplication::processEvents();
        frame = HelpWindow()->frameGeometry();
        client = HelpWindow()->geometry();
        HelpWindow()->close();
        dialog.reject();
    });
    dialog.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.contains(frame)) << frame.y() << "+" << frame.height() << " on " << area.height();
    EXPECT_EQ(client.size(), QSize(760, 640).boundedTo(area.size() - (frame.size() - client.size())));
    EXPECT_LE(std::abs(frame.center().y() - area.center().y()), 1) << "centred on the screen";
    SetHelpFile(QString());
}

} // namespace
