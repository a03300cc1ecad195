// Starts of the real program on the desktops users have: a start never ends without a window and without a
// word, a runtime folder without locks still lets the program start, a main window destroyed from outside
// ends the copy as File > Exit does, and a file-size limit fails a write instead of ending the program.
#include "program_copy.h"
#include "x_server.h"

#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

QByteArray standard_error(const Copy& copy) {
    return copy.read(copy.path("stderr"));
}

// Another copy holds the single-instance lock but never listens (stuck before its socket, or its socket
// gone): the start gives way, and says so with a status that is not 0.
TEST(Start, BehindACopyThatDoesNotAnswerEndsWithAWordAndAFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy copy(dir.path());
    copy.writeProfile("[Display]\nSplashScreen=0\n");
    const QByteArray lockPath = QFile::encodeName(copy.path("runtime/WC_QVAUTH_TOV.lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    copy.start();
    ASSERT_TRUE(copy.ended(kEndMs)) << "the start must give way by itself";
    ::close(lock);
    EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(copy.process().exitCode(), 0) << "nothing was shown and nothing handed over";
    EXPECT_TRUE(standard_error(copy).contains("another copy of the program is running but does not answer"))
        << standard_error(copy).toStdString();
    EXPECT_FALSE(QFile::exists(copy.desktopFile())) << "the start went no further than the lock";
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

// The main window destroyed from outside (a window manager's destroy): the copy ends as at File > Exit,
// settings saved, instead of living on without a window and swallowing every later start.
TEST(Start, AMainWindowDestroyedFromOutsideEndsTheCopyAsFileExitDoes) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed";
    XServer server;
    if (server.display().isEmpty()) GTEST_SKIP() << "Xvfb is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy copy(dir.path());
    copy.setEnvironment(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    copy.setEnvironment(QStringLiteral("DISPLAY"), server.display());
    copy.writeProfile("[Display]\nSplashScreen=0\n");
    copy.start();
    ASSERT_TRUE(copy.registered(kStartMs)) << standard_error(copy).toStdString();
    const QString pid = QString::number(copy.process().processId());
    QByteArray window;
    ASSERT_TRUE(wait_until(
        [&] {
            window = run_tool(server.display(), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), pid, QStringLiteral("--name"),
                                                 QStringLiteral("^Terminal Emulator$")})
                         .trimmed();
            return !window.isEmpty() || !copy.running();
        },
        kStartMs))
        << "the main window shows";
    ASSERT_TRUE(copy.running());
    run_tool(server.display(),
             {QStringLiteral("windowclose"), QString::fromLatin1(window.split('\n').first())});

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

} // namespace
