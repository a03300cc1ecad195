// Starts of the real program on the desktops users have: a start never ends without a window and without a
// word, also during another copy's close, a runtime folder without locks still lets the program start and
// one where the lock cannot be made still keeps a second copy out, a main window destroyed from outside
// ends the copy as File > Exit does, and a file-size limit fails a write instead of ending the program.
#include "child_process.h"
#include "program_copy.h"
#include "x_display.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray standard_error(const Copy& copy) {
    return copy.read(copy.path("stderr"));
}

// Another copy holds the single-instance lock but does not answer: it never listens (stuck before its socket,
// or its socket gone), a process listens on the socket and never accepts, or the copy is stopped (kill
// -STOP, Ctrl-Z in its terminal) and the system queues the request for it. Nothing was handed over: the
// start says so, with a status that is not 0, and the stopped copy runs on once it is let go.
TEST(Start, BehindACopyThatDoesNotAnswerEndsWithAWordAndAFailure) {
    enum class Other { NeverListens, NeverAccepts, Stopped };
    const struct {
        const char* what;
        Other other;
    } cases[] = {
        {"a copy that never listens", Other::NeverListens},
        {"a process that listens and never accepts", Other::NeverAccepts},
        {"a stopped copy", Other::Stopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Copy other(dir.path());
        other.writeProfile("[Display]\nSplashScreen=0\n");
        int lock = -1, listener = -1;
        if (c.other == Other::Stopped) {
            other.start();
            ASSERT_TRUE(other.registered(kStartMs)) << standard_error(other).toStdString();
            other.send(SIGSTOP);
        } else {
            const QByteArray lockPath = QFile::encodeName(other.path("runtime/WC_QVAUTH_TOV.lock"));
            lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            ASSERT_GE(lock, 0);
            ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        }
        if (c.other == Other::NeverAccepts) {
            const QByteArray name = QFile::encodeName(other.path("runtime/WC_QVAUTH_TOV"));
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(static_cast<size_t>(name.size()), sizeof address.sun_path);
            std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
            listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ASSERT_EQ(::listen(listener, 8), 0);
        }

        Copy start(dir.path());
        start.start();
        const bool ended = start.ended(kEndMs);
        for (int fd : {lock, listener})
            if (fd >= 0) ::close(fd);
        if (c.other == Other::Stopped) other.send(SIGCONT);
        ASSERT_TRUE(ended) << "the start must give way by itself";
        EXPECT_EQ(start.process().exitStatus(), QProcess::NormalExit);
        EXPECT_NE(start.process().exitCode(), 0) << "nothing was shown and nothing handed over";
        EXPECT_TRUE(
            standard_error(start).contains("another copy of the program is running but does not answer"))
            << standard_error(start).toStdString();
        EXPECT_FALSE(QFile::exists(start.desktopFile())) << "the start went no further than the lock";
        if (c.other == Other::Stopped) {
            EXPECT_TRUE(other.running()) << "the stopped copy runs on";
            other.send(SIGTERM);
            ASSERT_TRUE(other.ended(kEndMs));
            EXPECT_EQ(other.process().exitCode(), 0);
        }
    }
}

// The runtime folder exists but the lock cannot be made there: read-only, or another user's (su and sudo -E
// keep the variable). The lock goes into the private temporary folder as when the variable is unset, so a
// second start is handed to the first instead of running a second main window beside it.
TEST(Start, ARuntimeFolderThatCannotHoldTheLockStillKeepsASecondCopyOut) {
    const bool root = ::geteuid() == 0;
    // Another user reaches the shared temporary folder, not necessarily the test run's own.
    QTemporaryDir dir(root ? QStringLiteral("/tmp/qvauth-start-XXXXXX") : QDir::tempPath() + "/start-XXXXXX");
    ASSERT_TRUE(dir.isValid());
    Copy first(dir.path());
    QDir().mkpath(first.path("tmp"));
    first.writeProfile("[Display]\nSplashScreen=0\n");
    if (root) {
        // The copies run as nobody; the runtime folder stays root's, as su leaves it.
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QDirIterator files(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = files.next();
            if (file != first.path("runtime"))
                ASSERT_EQ(::lchown(QFile::encodeName(file).constData(), kNobody, kNobody), 0);
        }
    } else {
        ASSERT_TRUE(
            QFile::setPermissions(first.path("runtime"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    Copy second(dir.path());
    for (Copy* copy : {&first, &second}) {
        copy->setEnvironment(QStringLiteral("TMPDIR"), copy->path("tmp"));
        if (root) copy->setUser(65534, 65534);
    }

    first.start();
    ASSERT_TRUE(first.registered(kStartMs)) << standard_error(first).toStdString();
    second.start();
    EXPECT_FALSE(second.registered(kStartMs)) << "a second main window runs beside the first";
    ASSERT_TRUE(second.ended(kEndMs));
    EXPECT_EQ(second.process().exitCode(), 0) << "handed to the first copy";
    EXPECT_TRUE(first.running());
    EXPECT_FALSE(standard_error(first).contains("cannot be kept out")) << standard_error(first).toStdString();

    first.send(SIGTERM);
    ASSERT_TRUE(first.ended(kEndMs));
    EXPECT_EQ(first.process().exitCode(), 0);
    EXPECT_TRUE(first.read(first.profilePath()).contains("WindowPos=")) << "the close saved";
}

// flock fails with ENOLCK in the runtime folder only: the program starts and shows its window, says once on
// standard error and in the log that a second copy cannot be kept out, still hands a second start to
// itself through its socket, and saves its settings as usual (the profile's folder locks).
TEST(Start, InARuntimeFolderWithoutLocksTheProgramStartsAndStillTakesASecondStart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy first(dir.path());
    first.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_LOCKS_IN_FOLDER));
    first.setEnvironment(QStringLiteral("QVAUTH_TEST_NO_LOCKS_IN"), first.path("runtime"));
    first.writeProfile("[Settings]\nDebug=1\n[Display]\nSplashScreen=0\n");
    first.start();
    ASSERT_TRUE(first.registered(kStartMs)) << standard_error(first).toStdString();
    const QByteArray said = "a second copy of the program cannot be kept out";
    EXPECT_EQ(standard_error(first).count(said), 1) << standard_error(first).toStdString();
    EXPECT_TRUE(standard_error(first).contains("No locks available")) << "the reason";
    EXPECT_EQ(first.read(first.path("state/qvauth/Tov.Log")).count(said), 1);

    // The second start, the same user in the same folders, is handed to the first.
    Copy second(dir.path());
    second.setEnvironment(QStringLiteral("LD_PRELOAD"), QStringLiteral(NO_LOCKS_IN_FOLDER));
    second.setEnvironment(QStringLiteral("QVAUTH_TEST_NO_LOCKS_IN"), second.path("runtime"));
    second.start();
    ASSERT_TRUE(second.ended(kEndMs));
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(first.running()) << "the first copy keeps running";

    first.send(SIGTERM);
    ASSERT_TRUE(first.ended(kEndMs));
    EXPECT_EQ(first.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process().exitCode(), 0);
    EXPECT_TRUE(first.read(first.profilePath()).contains("WindowPos=")) << "the close saved";
}

// A file-size limit below the profile's size: the close's write fails (EFBIG) and is said, and the program
// ends with status 0 instead of being ended by the limit's signal; the old profile stays whole.
TEST(Start, UnderAFileSizeLimitAWritePastItFailsAndIsSaid) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy copy(dir.path());
    QByteArray profile = "[Display]\nSplashScreen=0\n[Padding]\n";
    for (int i = 0; i < 2000; ++i)
        profile += "Key" + QByteArray::number(i) + "=" + QByteArray(60, 'x') + "\n";
    copy.writeProfile(profile);
    copy.setFileSizeLimit(64 * 1024);
    copy.start();
    ASSERT_TRUE(copy.registered(kStartMs)) << standard_error(copy).toStdString();
    copy.send(SIGTERM);
    ASSERT_TRUE(copy.ended(kEndMs));
    EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit) << "the limit's signal ended the program";
    EXPECT_EQ(copy.process().exitCode(), 0);
    EXPECT_TRUE(standard_error(copy).contains("File too large")) << standard_error(copy).toStdString();
    EXPECT_EQ(copy.read(copy.profilePath()), profile) << "the old profile stays whole";
}

// The id of the copy's visible main window once it shows; empty when it does not while the copy runs.
QByteArray main_window_of(const QString& display, Copy& copy) {
    QByteArray window;
    wait_until(
        [&] {
            window = shown_window(display, copy.process().processId(), QStringLiteral("^Terminal Emulator$"));
            return !window.isEmpty() || !copy.running();
        },
        kStartMs);
    return copy.running() ? window : QByteArray();
}

// The main window destroyed from outside (a window manager's destroy): the copy ends as at File > Exit,
// settings saved, instead of living on without a window and swallowing every later start.
TEST(Start, AMainWindowDestroyedFromOutsideEndsTheCopyAsFileExitDoes) {
    XServer server;
    if (const char* missing = missing_x_tools(server)) GTEST_SKIP() << missing;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy copy(dir.path());
    copy.setDisplay(server.display());
    copy.writeProfile("[Display]\nSplashScreen=0\n");
    copy.start();
    ASSERT_TRUE(copy.registered(kStartMs)) << standard_error(copy).toStdString();
    const QByteArray window = main_window_of(server.display(), copy);
    ASSERT_FALSE(window.isEmpty()) << "the main window shows";
    run_tool(server.display(), {QStringLiteral("windowclose"), QString::fromLatin1(window)});

    ASSERT_TRUE(copy.ended(kEndMs)) << "a copy without its main window lives on";
    EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.process().exitCode(), 0);
    EXPECT_TRUE(copy.read(copy.profilePath()).contains("WindowPos=")) << "the settings were saved";

    // Nothing is left holding the class: the next start is a copy of its own.
    copy.start();
    ASSERT_TRUE(copy.registered(kStartMs)) << "the next start runs";
    copy.send(SIGTERM);
    ASSERT_TRUE(copy.ended(kEndMs));
    EXPECT_EQ(copy.process().exitCode(), 0);
}

// Another copy's close waits for the profile, which a third copy keeps rewriting: the close stops taking
// requests at once, so a start meanwhile waits for that copy's end and then runs as a copy of its own,
// instead of handing its request to a copy that ends without acting on it.
TEST(Start, DuringAnotherCopysCloseTheStartWaitsForItsEndAndThenRuns) {
    XServer server;
    if (const char* missing = missing_x_tools(server)) GTEST_SKIP() << missing;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy closing(dir.path()), start(dir.path());
    for (Copy* copy : {&closing, &start})
        copy->setDisplay(server.display());
    closing.writeProfile("[Display]\nSplashScreen=0\n");
    closing.start();
    ASSERT_TRUE(closing.registered(kStartMs)) << standard_error(closing).toStdString();
    const QByteArray window = main_window_of(server.display(), closing);
    ASSERT_FALSE(window.isEmpty()) << "the main window shows";

    RewritingCopy writer(closing.path("config/qvauth").toStdString(), closing.profilePath().toStdString(),
                         closing.read(closing.profilePath()).toStdString(), 50);
    run_tool(server.display(), {QStringLiteral("windowclose"), QString::fromLatin1(window)});
    EXPECT_TRUE(wait_until([&] { return !QFile::exists(closing.path("runtime/WC_QVAUTH_TOV")); }, 3000))
        << "the closing copy still takes requests";
    ASSERT_TRUE(closing.running()) << "the close waits for the profile";

    start.start();
    ASSERT_TRUE(closing.ended(kEndMs));
    EXPECT_EQ(closing.process().exitCode(), 0);
    EXPECT_TRUE(start.registered(kStartMs))
        << "the start ran once the other copy had ended: " << standard_error(start).toStdString();
    EXPECT_FALSE(main_window_of(server.display(), start).isEmpty()) << "its window shows";
    start.send(SIGTERM);
    ASSERT_TRUE(start.ended(kEndMs));
    EXPECT_EQ(start.process().exitCode(), 0);
}

} // namespace
