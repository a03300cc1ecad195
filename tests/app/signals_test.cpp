// The signal dispositions a copy of the real program runs with and hands on: what the programs it starts
// inherit, and the defaults a copy starts with whatever its parent ignores.
#include "program_copy.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// A program the copy starts (here the desktop-database tool of the launch-file registration, a stand-in on
// PATH) gets the file-size signal at its default: the copy's own way of taking it (a write past the limit
// fails instead of ending it) is not handed on.
TEST(SignalsHandedOn, AProgramTheCopyStartsHasTheFileSizeSignalAtItsDefault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Copy copy(dir.path());
    copy.writeProfile("[Display]\nSplashScreen=0\n");
    QDir().mkpath(copy.path("bin"));
    const QString standIn = copy.path("bin/update-desktop-database");
    {
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\ncat /proc/$$/status > \"$STAND_IN_STATUS.part\"\n"
                     "mv \"$STAND_IN_STATUS.part\" \"$STAND_IN_STATUS\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(standIn, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString status = copy.path("stand-in-status");
    copy.setEnvironment(QStringLiteral("STAND_IN_STATUS"), status);
    copy.setEnvironment(QStringLiteral("PATH"),
                        copy.path("bin") + QLatin1Char(':') + qEnvironmentVariable("PATH"));
    copy.start();
    ASSERT_TRUE(copy.registered(kStartMs));
    ASSERT_TRUE(wait_until([&] { return QFile::exists(status) || !copy.running(); }, kStartMs) &&
                copy.running())
        << "the stand-in ran";
    const QByteArray text = copy.read(status);
    ASSERT_TRUE(text.contains("SigIgn:")) << text.toStdString();
    EXPECT_FALSE(in_status_mask(text, "SigIgn:", SIGXFSZ)) << "the started program ignores SIGXFSZ";
    EXPECT_FALSE(copy.ignores(SIGXFSZ)) << "the copy itself takes it";
    EXPECT_TRUE(copy.catches(SIGXFSZ));
    copy.send(SIGTERM);
    ASSERT_TRUE(copy.ended(kEndMs));
    EXPECT_EQ(copy.process().exitCode(), 0);
}

// Sets signals to be ignored in this process while it lives, as nohup or a script's trap leaves a test run.
class IgnoredHere {
  public:
    explicit IgnoredHere(std::initializer_list<int> ignoring) {
        for (int signal : ignoring) {
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            struct sigaction before {};
            sigaction(signal, &ignore, &before);
            m_saved.emplace_back(signal, before);
        }
    }
    ~IgnoredHere() {
        for (const auto& [signal, before] : m_saved)
            sigaction(signal, &before, nullptr);
    }
    IgnoredHere(const IgnoredHere&) = delete;
    IgnoredHere& operator=(const IgnoredHere&) = delete;

  private:
    std::vector<std::pair<int, struct sigaction>> m_saved;
};

// A test run started with SIGHUP and SIGINT ignored (under nohup, behind `trap '' HUP INT`): a copy still
// starts with them at their defaults, as from a desktop, so its handlers take them and each one ends it.
TEST(SignalsOfACopy, StartAtTheirDefaultsWhateverTheTestRunIgnores) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IgnoredHere ignored({SIGHUP, SIGINT});
    for (int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        Copy copy(dir.filePath(QString::number(signal)));
        copy.writeProfile("[Display]\nSplashScreen=0\n");
        copy.start();
        ASSERT_TRUE(copy.registered(kStartMs));
        EXPECT_FALSE(copy.ignores(signal)) << "the copy was started with the test run's ignore";
        EXPECT_TRUE(copy.catches(signal));
        copy.send(signal);
        ASSERT_TRUE(copy.ended(kEndMs)) << "the signal ended nothing";
        EXPECT_EQ(copy.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.process().exitCode(), 0);
        EXPECT_TRUE(copy.read(copy.profilePath()).contains("WindowPos=")) << "the end saved";
    }
}

} // namespace
