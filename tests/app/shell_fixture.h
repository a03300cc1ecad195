// A private world for one start of the application: configuration, data, state and registry in a
// temporary folder, message boxes answered by the test.
#pragma once

#include "gui_messagebox.h"
#include "profile.h"
#include "mainframe.h"
#include "vardaapp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline void ProcessEventsFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until the condition holds or the deadline passes; the deadline is generous so that
// a loaded machine is only slower, never wrong.
template <typename Condition> bool WaitUntil(Condition done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Closed windows are deleted from the event loop, which a test does not run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return done();
}

struct ShellTest : ::testing::Test {
    QTemporaryDir dir;
    std::vector<MessageBoxCall> boxes;
    int answer = IDYES;
    // The process's own values, put back when the test ends: later tests of the process must not write
    // into this test's folder once it is gone.
    std::vector<std::pair<const char*, std::optional<std::string>>> savedEnvironment;

    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "QVAUTH_REGISTRY_FILE",
                                 "XDG_RUNTIME_DIR"}) {
            const char* value = std::getenv(name);
            savedEnvironment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        // The trace level a fresh process starts with; an earlier start in this process may have read 0.
        g_debugLevel = 1;
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        setenv("QVAUTH_REGISTRY_FILE", Path("registry").c_str(), 1);
        // The single-instance socket lives here: a copy of the program the same user runs must not
        // answer this test's start, nor this test's window answer another test's.
        QDir().mkpath(QString::fromStdString(Path("runtime")));
        QFile::setPermissions(QString::fromStdString(Path("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 1);
        // The log's default follows the state folder, read when the program starts.
        CVardaApp::ReadLogPathSetting();
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            boxes.push_back(call);
            return answer;
        });
        // Most tests do without the splash and its 1.5 seconds.
        SetProfile("Display", "SplashScreen", "0");
    }

    // The profile the application finds when the registry names none.
    std::string Profile() const {
        return Path("config") + "/qvauth/" +
               QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString() + ".ini";
    }
    void SetProfile(const char* section, const char* key, const char* value) {
        WritePrivateProfileStringA(section, key, value, Profile().c_str());
    }
    std::string ProfileValue(const char* section, const char* key) const {
        char buffer[512];
        GetPrivateProfileStringA(section, key, "<none>", buffer, sizeof buffer, Profile().c_str());
        return buffer;
    }

    void TearDown() override {
        Stop();
        SetMessageBoxHook(nullptr);
        for (const auto& [name, value] : savedEnvironment) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
        // The log opens again where the process's own state folder says.
        CVardaApp::ReadLogPathSetting();
        g_logReopen = 1;
    }

    bool Start(std::vector<std::string> words = {}) {
        words.insert(words.begin(), "qvauth");
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        theApp.SetCommandLine(static_cast<int>(argv.size()), argv.data());
        return theApp.InitInstance() != FALSE;
    }

    // Ends the run without the frame's close handling.
    void Stop() {
        if (theApp.m_pMainWnd) {
            delete theApp.m_pMainWnd;
            theApp.m_pMainWnd = nullptr;
            theApp.ExitInstance();
        }
        g_startMinimized = 0;
    }

    // Closes the frame as the user does, then ends the run.
    void CloseAsUser() {
        QPointer<CMainFrame> frame = Frame();
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(frame.isNull()) << "the frame is gone after closing";
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
    }

    CMainFrame* Frame() const { return theApp.MainFrame(); }
};
