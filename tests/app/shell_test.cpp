// The application object: start-up order, profile and log locations, command line, single instance,
// launch-file registration, About text.
#include "shell_fixture.h"

#include "about_dialog.h"
#include "captured_diagnostics.h"
#include "captured_stderr.h"
#include "child_process.h"
#include "dlg_hostname.h"
#include "engine.h"
#include "full_disk.h"
#include "gui_instance.h"
#include "http_test_server.h"
#include "launch_file.h"
#include "registry.h"
#include "resources.h"
#include "wnd_waiting.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QWindow>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

void set_registry_string(HKEY root, const char* key, const char* name, const std::string& value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key, &handle), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(handle, name, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

std::string registry_string(const char* key, const char* name) {
    char buffer[1100];
    return ReadRegistryValue(key, name, buffer, sizeof buffer, HKEY_CLASSES_ROOT) == ERROR_SUCCESS ? buffer
                                                                                                   : "<none>";
}

std::string read_text(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows;
        return false;
    }
};

TEST_F(ShellTest, StartUpRunsItsStepsInOrder) {
    SetProfile("Display", "SplashScreen", nullptr);
    SetProfile("Settings", "Font", "20,0,700,0,0,1,");
    SetProfile("Settings", "FontName", "Liberation Mono");
    std::vector<int> steps;
    std::vector<int> guiModeAt;
    ShowCounter splash;
    const int fontGenerationBefore = theApp.m_fontGeneration; // theApp outlives each test
    theApp.m_onStartupStep = [&](int step) {
        steps.push_back(step);
        guiModeAt.push_back(g_guiMode);
        if (step == 19) theApp.m_dlgSplash->installEventFilter(&splash);
    };
    ASSERT_TRUE(Start());
    theApp.m_onStartupStep = nullptr;
    const std::vector<int> expected = {1,  2,  4,  5,  6,  7,  8,  9,  10, 11,
                                       12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
    EXPECT_EQ(steps, expected);
    // The engine may post to windows only once the frame exists.
    EXPECT_EQ(guiModeAt[10], 0);
    EXPECT_EQ(guiModeAt[11], 1);

    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Frame()->isVisible());
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Terminal Emulator"));
    EXPECT_EQ(Frame()->ActiveMenuId(), IDR_MAINFRAME);
    EXPECT_EQ(theApp.m_pszProfileName, Path("config") + "/qvauth/app_tests.ini");
    EXPECT_NE(g_connTable, nullptr) << "the engine was started";
    // The settings were loaded from the profile.
    EXPECT_EQ(theApp.m_fontGeneration, fontGenerationBefore + 1);
    EXPECT_EQ(g_productName, "Tov") << "set by the application object, which is built after it";
    EXPECT_STREQ(theApp.m_logFont.lfFaceName, "Liberation Mono");
    EXPECT_EQ(theApp.m_logFont.lfHeight, 20);
    EXPECT_EQ(theApp.m_logFont.lfWeight, 700);
    EXPECT_EQ(theApp.m_attrFore[0] == 0 && theApp.m_attrBack[0] == 0, false) << "default colours were set";
    // The splash was shown and its timer closed it.
    EXPECT_EQ(splash.shows, 1);
    EXPECT_EQ(theApp.m_showSplash, 1);
    EXPECT_FALSE(Frame()->IsTimerActive(IDT_SPLASH));
    ASSERT_TRUE(theApp.m_dlgSplash);
    EXPECT_FALSE(theApp.m_dlgSplash->isVisible());
    EXPECT_EQ(g_startMinimized, 0);
    EXPECT_TRUE(boxes.empty());
}

// Centralized settings at start-up: the central values take effect at this start; a server that never
// answers costs a few seconds and leaves the profile as it was, with the red window up until timer 322.
TEST_F(ShellTest, CentralizedSettingsFetchedAtStartUp) {
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        unsetenv(name);
    {
        HttpTestServer server(
            HttpTestServer::Answer, 200,
            "[Settings]\r\nDisableKeyMapConfig=1\r\nScreenRows=30\r\n[Display]\r\nSplashScreen=0\r\n");
        SetProfile("Settings", "URLForCentralizedSettings", server.Url().c_str());
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_pWaitingWnd, nullptr) << "gone at once after a success";
        EXPECT_FALSE(Frame()->IsTimerActive(IDT_WAIT_WINDOW));
        EXPECT_EQ(ProfileValue("Settings", "DisableKeyMapConfig"), "1");
        EXPECT_EQ(g_screenRows, 30);
        EXPECT_FALSE(Frame()->Router()->IsEnabled(ID_MAP_KEYBOARD_3270))
            << "the central value holds at this start";
        Stop();
    }
    SetProfile("Settings", "DisableKeyMapConfig", "0");
    HttpTestServer silent(HttpTestServer::Silent);
    SetProfile("Settings", "URLForCentralizedSettings", silent.Url().c_str());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Start());
    EXPECT_LT(clock.elapsed(), 8000) << "start-up waits a few seconds at most";
    EXPECT_EQ(ProfileValue("Settings", "DisableKeyMapConfig"), "0");
    ASSERT_NE(g_pWaitingWnd, nullptr);
    EXPECT_EQ(g_pWaitingWnd->m_text, "Tov was unable to obtain centralized settings; using old settings.");
    EXPECT_EQ(g_pWaitingWnd->m_backColor, 0x0000FFu);
    EXPECT_TRUE(Frame()->IsTimerActive(IDT_WAIT_WINDOW));
    EXPECT_TRUE(Frame()->Router()->IsEnabled(ID_MAP_KEYBOARD_3270));
    QPointer<CWndWaiting> waiting = g_pWaitingWnd;
    Stop();
    EXPECT_TRUE(waiting.isNull()) << "a run ended before the timer takes the window along";
    EXPECT_EQ(g_pWaitingWnd, nullptr);
}

TEST_F(ShellTest, SplashSwitchedOff) {
    ShowCounter splash;
    theApp.m_onStartupStep = [&](int step) {
        if (step == 19) theApp.m_dlgSplash->installEventFilter(&splash);
    };
    ASSERT_TRUE(Start());
    theApp.m_onStartupStep = nullptr;
    EXPECT_EQ(splash.shows, 0);
    EXPECT_EQ(theApp.m_showSplash, 0);
    EXPECT_FALSE(Frame()->Router()->QueryState(ID_TOGGLE_SPLASH).m_check.value_or(1));
    Frame()->Router()->Dispatch(ID_TOGGLE_SPLASH);
    EXPECT_EQ(ProfileValue("Display", "SplashScreen"), "1");
    EXPECT_EQ(Frame()->Router()->QueryState(ID_TOGGLE_SPLASH).m_check.value_or(0), 1);
    Frame()->Router()->Dispatch(ID_TOGGLE_SPLASH);
    EXPECT_EQ(ProfileValue("Display", "SplashScreen"), "0");
}

TEST_F(ShellTest, ProfileComesFromTheRegistryWhenItFits) {
    set_registry_string(HKEY_CURRENT_USER, kIniFileRegKey, "IniFileName", Path("elsewhere.ini"));
    theApp.LocateProfile();
    EXPECT_EQ(theApp.m_pszProfileName, Path("elsewhere.ini"));
    // A value that does not fit its buffer with the terminator is not cut into another path.
    set_registry_string(HKEY_CURRENT_USER, kIniFileRegKey, "IniFileName", "/" + std::string(259, 'p'));
    theApp.LocateProfile();
    EXPECT_EQ(theApp.m_pszProfileName.substr(0, Path("config").size()), Path("config"));
}

TEST_F(ShellTest, RegistryPathsTakeOnlyWholeValues) {
    const std::string fallback = DefaultLogPath();
    struct Case {
        size_t length;
        bool taken;
    };
    for (Case c : {Case{0, false}, Case{40, true}, Case{259, true}, Case{260, false}, Case{400, false}}) {
        std::string value = c.length ? "/" + std::string(c.length - 1, 'l') : "";
        if (c.length) set_registry_string(HKEY_LOCAL_MACHINE, kLogFileRegKey, "LogFile", value);
        CVardaApp::ReadLogPathSetting();
        EXPECT_EQ(std::string(g_logPath), c.taken ? value : fallback) << "value of " << c.length;
        EXPECT_LT(std::strlen(g_logPath), sizeof g_logPath);

        // The translate file's path follows the same rule: whole or not at all.
        if (c.length)
            set_registry_string(HKEY_LOCAL_MACHINE, "SOFTWARE\\Corvelle\\Quovera", "TranslateFile", value);
        InitHostEngine(nullptr);
        EXPECT_EQ(std::string(g_translateFile), c.taken ? value : "") << "value of " << c.length;
        ShutdownHostEngine();
    }
}

TEST_F(ShellTest, CommandLineWords) {
    const std::string existing = Path("session.tov");
    QFile file(QString::fromStdString(existing));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        std::vector<std::string> words;
        int minimised;
        int command;
        std::string document;
    };
    const std::string relative = QFileInfo(QStringLiteral("doc.tov")).absoluteFilePath().toStdString();
    const Case cases[] = {
        {{"/b"}, 1, CCommandLineInfo::FileNew, ""},
        {{"-b"}, 1, CCommandLineInfo::FileNew, ""},
        {{"/B"}, 0, CCommandLineInfo::FileNew, ""},
        {{"doc.tov"}, 0, CCommandLineInfo::FileOpen, "doc.tov"},
        {{"doc.tov", "/b"}, 1, CCommandLineInfo::FileOpen, "doc.tov"},
        {{existing}, 0, CCommandLineInfo::FileOpen, existing},
        {{"/x.tov", "-b"}, 1, CCommandLineInfo::FileNew, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.words;
        argv.insert(argv.begin(), "qvauth");
        std::vector<char*> pointers;
        for (std::string& w : argv)
            pointers.push_back(w.data());
        theApp.SetCommandLine(static_cast<int>(pointers.size()), pointers.data());
        g_startMinimized = 0;
        CQVAuthCommandLineInfo info;
        theApp.ParseCommandLine(info);
        EXPECT_EQ(g_startMinimized, c.minimised) << c.words[0];
        EXPECT_EQ(info.m_nShellCommand, c.command) << c.words[0];
        EXPECT_EQ(info.m_strFileName, c.document) << c.words[0];
    }
    g_startMinimized = 0;
}

TEST_F(ShellTest, SwitchBStartsMinimised) {
    ASSERT_TRUE(Start({"/b"}));
    EXPECT_TRUE(Frame()->isMinimized());
    EXPECT_EQ(g_startMinimized, 0) << "cleared once start-up is done";
}

// A launch file names no host: its window asks with the New Connection dialog, and Cancel closes it
// without a message while the program goes on. While it asks, nothing may claim a connection.
TEST_F(ShellTest, ALaunchFileAsksWhereToConnect) {
    std::vector<QString> titlesAtDialog;
    int asked = 0;
    CDialogHostname::SetRunner([&](CDialogHostname*) {
        ++asked;
        for (QWidget* widget : QApplication::topLevelWidgets())
            titlesAtDialog.push_back(widget->windowTitle());
        return IDCANCEL;
    });
    const bool started = Start({"doc.tov"});
    CDialogHostname::SetRunner(nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(Frame());
    EXPECT_EQ(asked, 1) << "the window asks where to connect";
    EXPECT_TRUE(boxes.empty()) << "no attempt with an empty host";
    for (const QString& title : titlesAtDialog)
        EXPECT_FALSE(title.contains(QStringLiteral("Connected"))) << title.toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Frame()->MdiArea()->subWindowList().isEmpty(); }))
        << "the cancelled window closed";
    EXPECT_TRUE(Frame()->isVisible()) << "the main window stays";
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Terminal Emulator"));
}

// A second start ends by itself. A first copy waiting in its event loop answers: the request is handed over,
// the first copy's window comes back and the second ends with status 0. One busy on its window thread (not
// reading the socket until much later), or still on its way up before its main window exists, does not
// answer in time: nothing was handed over, and the second says so and ends with a status that is not 0.
TEST_F(ShellTest, SecondStartRaisesTheFirstAndEnds) {
    enum class First { Idle, Busy, StillStarting };
    for (First first : {First::Idle, First::Busy, First::StillStarting}) {
        const char* what = first == First::Idle ? "idle" : first == First::Busy ? "busy" : "still starting";
        QProcess second;
        second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // Blocks this copy's window thread until the second copy has ended, or for 15 s.
        auto runSecondBlocking = [&] {
            second.start(QStringLiteral(QVAUTH_EXE), {QStringLiteral("-b")});
            ASSERT_TRUE(second.waitForStarted(5000));
            second.waitForFinished(15000);
        };
        std::string registryBefore;
        int requests = 0;
        theApp.m_onStartupStep = [&](int step) {
            if (step == 2)
                QObject::connect(theApp.ClassServer(), &WindowClassServer::activated, [&] { ++requests; });
            // Before the centralized settings, long before the main window.
            if (step == 8 && first == First::StillStarting) {
                registryBefore = read_text(Path("registry"));
                runSecondBlocking();
            }
        };
        ASSERT_TRUE(Start()) << what;
        theApp.m_onStartupStep = nullptr;
        if (first != First::StillStarting) {
            Frame()->showMinimized();
            ASSERT_TRUE(Frame()->isMinimized());
            registryBefore = read_text(Path("registry"));
        }
        if (first == First::Idle) {
            second.start(QStringLiteral(QVAUTH_EXE), {QStringLiteral("-b")});
            ASSERT_TRUE(second.waitForStarted(5000));
            WaitUntil([&] { return second.state() == QProcess::NotRunning; }, 15000);
        } else if (first == First::Busy) {
            runSecondBlocking();
        }
        ASSERT_EQ(second.state(), QProcess::NotRunning) << what << ": the second copy must end by itself";
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << what;
        const QByteArray said = second.readAllStandardError();
        if (first == First::Idle) {
            EXPECT_EQ(second.exitCode(), 0) << what;
            WaitUntil([&] { return requests > 0 && !Frame()->isMinimized(); });
            EXPECT_EQ(requests, 1) << what;
            EXPECT_FALSE(Frame()->isMinimized()) << what << ": the first copy's window came back";
        } else {
            EXPECT_NE(second.exitCode(), 0) << what << ": nothing was handed over";
            EXPECT_TRUE(said.contains("another copy of the program is running but does not answer"))
                << what << ": " << said.toStdString();
        }
        EXPECT_EQ(read_text(Path("registry")), registryBefore)
            << what << ": the second copy registered nothing";
        EXPECT_TRUE(theApp.ClassServer()->IsRegistered()) << what << ": the first copy still holds the class";
        Stop();
    }
}

TEST_F(ShellTest, RegistrationWritesTheLaunchFileType) {
    theApp.RegisterLaunchFileType();
    const std::string exe = RunningExecutablePath();
    ASSERT_FALSE(exe.empty());
    const std::pair<const char*, const char*> values[] = {
        {".tov", nullptr},
        {".tov", "Content Type"},
        {"tovfile", nullptr},
        {"tovfile\\Shell\\open\\command", nullptr},
        {"tovfile\\DefaultIcon", nullptr},
        {"MIME\\Database\\Content Type\\application/x-tov", "Extension"}};
    const std::string expected[] = {"tovfile", "application/x-tov", "TOV Terminal Emulator Launch",
                                    exe,       exe + ",0",          ".tov"};
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(registry_string(values[i].first, values[i].second), expected[i]) << values[i].first;

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "tovfile", 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE flags[8] = {};
    DWORD size = sizeof flags, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "EditFlags", &type, flags, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(std::vector<BYTE>(flags, flags + 4), (std::vector<BYTE>{0, 0, 1, 0}));
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "tovfile\\Shell", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);

    const std::string desktop = read_text(Path("data") + "/applications/qvauth-tov.desktop");
    EXPECT_NE(desktop.find("Exec=" + exe + " %f\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("MimeType=application/x-tov;\n"), std::string::npos);
    const std::string mime = read_text(Path("data") + "/mime/packages/qvauth-tov.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-tov\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.tov\"/>"), std::string::npos);
    EXPECT_TRUE(boxes.empty()) << "no question when no copy was registered";
}

TEST_F(ShellTest, TakeOverQuestionAnsweredBothWays) {
    const std::string exe = RunningExecutablePath();
    set_registry_string(HKEY_CLASSES_ROOT, "tovfile\\Shell\\open\\command", nullptr, "/opt/other/qvauth");
    const std::string desktopPath = Path("data") + "/applications/qvauth-tov.desktop";

    answer = IDNO;
    theApp.RegisterLaunchFileType();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), kTakeOverQuestion);
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Note"));
    EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(registry_string("tovfile\\Shell\\open\\command", nullptr), "/opt/other/qvauth");

    // Asked again at the next start, until the answer is Yes.
    answer = IDYES;
    theApp.RegisterLaunchFileType();
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(registry_string("tovfile\\Shell\\open\\command", nullptr), exe);
    EXPECT_NE(read_text(desktopPath).find("Exec=" + exe + " %f"), std::string::npos);

    theApp.RegisterLaunchFileType();
    EXPECT_EQ(boxes.size(), 2u) << "this copy is registered now";
}

TEST(LaunchFile, DesktopExecArgumentQuotesWhatTheFormatReserves) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/qvauth", "/usr/bin/qvauth"},           {"/opt/my apps/qvauth", "\"/opt/my apps/qvauth\""},
        {"/opt/a$b/qvauth", "\"/opt/a\\\\$b/qvauth\""},   {"/opt/100%/qvauth", "/opt/100%%/qvauth"},
        {"/opt/q\"t/qvauth", "\"/opt/q\\\\\"t/qvauth\""},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(DesktopExecArgument(QString::fromLatin1(path)).toStdString(), expected) << path;
}

TEST(About, VersionLineAndText) {
    const QString qvauth = QStringLiteral("qvauth");
    EXPECT_EQ(FormatVersionLine(qvauth, "3, 1, 0, 5", "Dec 15 2025", "05:57:00"),
              QStringLiteral("qvauth Version 3.1.0.5 - Compiled Dec 15 2025 05:57:00"));
    EXPECT_EQ(FormatVersionLine(qvauth, "", "Dec 15 2025", "05:57:00"), QString());
    EXPECT_EQ(FormatVersionLine(qvauth, nullptr, "Dec 15 2025", "05:57:00"), QString());
    EXPECT_EQ(FormatAboutText(QStringLiteral("V")),
              QStringLiteral("Terminal Emulator.\n\nUnisys T27, IBM 5250 and IBM 3270 terminal emulator.\n"
                             "Provides affordable and reliable host access.\n\nV"));
    CDlgAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tov Terminal Emulator"));
    // The box names the program that runs, not a module of another system.
    EXPECT_EQ(ProgramFileName(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    EXPECT_TRUE(about.m_text.contains(ProgramFileName() + QStringLiteral(" Version 1.0.0.0 - Compiled ")))
        << about.m_text.toStdString();
    EXPECT_FALSE(about.m_text.contains(QStringLiteral(".exe")));
}

TEST(MacroCommandText, DescriptionOrNumber) {
    EXPECT_EQ(FormatMacroCommandText(7, QString()), QStringLiteral("Macro 07"));
    EXPECT_EQ(FormatMacroCommandText(12, QString()), QStringLiteral("Macro 12"));
    EXPECT_EQ(FormatMacroCommandText(3, QStringLiteral("Log on")), QStringLiteral("Macro: Log on"));
    EXPECT_EQ(MacroToolTipText(32902), QStringLiteral("Macro 07"));
}

} // namespace

namespace {

// SIGTERM and the desktop's logout save what File > Exit saves, and ask nothing.
TEST_F(ShellTest, TerminationAndLogoutSaveLikeExit) {
    for (const char* how : {"SIGTERM", "logout"}) {
        boxes.clear();
        ASSERT_TRUE(Start()) << how;
        SetProfile("Settings", "WindowPos", nullptr);
        SetProfile("ToolBars", "UseLargeIcons", nullptr);
        QPointer<CMainFrame> frame = Frame();
        frame->setGeometry(40, 50, 700, 500);
        ProcessEventsFor(20);
        if (std::strcmp(how, "SIGTERM") == 0)
            ASSERT_EQ(::raise(SIGTERM), 0);
        else
            theApp.EndSession(); // what the session manager's commit request calls
        ASSERT_TRUE(WaitUntil([&] { return frame.isNull(); })) << how << ": the frame closed";
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
        EXPECT_NE(ProfileValue("Settings", "WindowPos"), "<none>") << how;
        EXPECT_NE(ProfileValue("ToolBars", "UseLargeIcons"), "<none>") << how;
        EXPECT_TRUE(boxes.empty()) << how;
    }
}

// The frame's close saves once: the window manager's close requests that queued up while it saved reach
// the window after it, before the frame is deleted; they save nothing again, and what another copy wrote
// since stays.
TEST_F(ShellTest, AFrameThatClosedSavesNothingAtAnotherClose) {
    ASSERT_TRUE(Start());
    QPointer<CMainFrame> frame = Frame();
    QPointer<QWindow> window = frame->windowHandle();
    ASSERT_TRUE(window);
    ASSERT_TRUE(frame->close());
    ASSERT_FALSE(frame.isNull()) << "deleted from the event loop only";
    ASSERT_NE(ProfileValue("Settings", "WindowPos"), "<none>") << "the close saved";
    SetProfile("Settings", "WindowPos", "another copy's");
    // As Qt hands on a request of the window system.
    for (int request = 0; request < 3 && window; ++request) {
        QCloseEvent close;
        QCoreApplication::sendEvent(window, &close);
        EXPECT_TRUE(close.isAccepted());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    theApp.m_pMainWnd = nullptr;
    theApp.ExitInstance();
    EXPECT_EQ(ProfileValue("Settings", "WindowPos"), "another copy's") << "the frame saved again";
}

// An end that comes again while the end runs (a second signal, the session manager's request, during the
// frame's close) changes nothing: one close that saves, no box, and once the run is over the boxes are
// answered as before the end, not by the end's harmless answers.
TEST_F(ShellTest, AnEndAskedAgainWhileItRunsChangesNothing) {
    ASSERT_TRUE(Start());
    SetProfile("Settings", "WindowPos", nullptr);
    QPointer<CMainFrame> frame = Frame();
    struct EndAgainAtTheClose : QObject {
        int closes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Close && ++closes == 1) theApp.EndSession();
            return false;
        }
    } again;
    frame->installEventFilter(&again);
    theApp.EndSession();
    ASSERT_TRUE(WaitUntil([&] { return frame.isNull(); })) << "the frame closed";
    theApp.m_pMainWnd = nullptr;
    theApp.ExitInstance();
    EXPECT_NE(ProfileValue("Settings", "WindowPos"), "<none>") << "the close saved";
    EXPECT_TRUE(boxes.empty());
    answer = IDYES;
    EXPECT_EQ(AfxMessageBox(QStringLiteral("After the run"), MB_YESNO), IDYES);
    EXPECT_EQ(boxes.size(), 1u) << "the end's answers outlived its run";
}

// An end that comes during start-up, once the frame exists but before it has read the settings, is only
// remembered: start-up goes on to its end, and the run then closes the frame, which saves what it read.
// Closed at once, the frame saved its defaults over the user's settings (the web links gone).
TEST_F(ShellTest, AnEndDuringStartUpIsLeftToTheRun) {
    for (const int step : {12, 16}) {
        SCOPED_TRACE("the end at step " + std::to_string(step));
        SetProfile("WebLinks", "NumUserLinks", "1");
        SetProfile("WebLinks", "UserLink0", "A|Mine|https://example.org/mine|");
        SetProfile("Settings", "WindowPos", nullptr);
        QPointer<CMainFrame> frameAtEnd;
        theApp.m_onStartupStep = [&](int at) {
            if (at != step) return;
            frameAtEnd = Frame();
            theApp.EndSession(); // what the end signal's handler calls
        };
        const bool started = Start();
        theApp.m_onStartupStep = nullptr;
        ASSERT_TRUE(started);
        ASSERT_TRUE(frameAtEnd) << "the frame existed at the end";
        theApp.Run();
        EXPECT_TRUE(frameAtEnd.isNull()) << "the run closed the frame";
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
        EXPECT_EQ(ProfileValue("WebLinks", "UserLink0"), "A|Mine|https://example.org/mine|");
        EXPECT_NE(ProfileValue("Settings", "WindowPos"), "<none>") << "the close saved";
        EXPECT_TRUE(boxes.empty());
    }
}

// Another copy keeps the profile folder's lock and goes on rewriting the profile while the window closes.
// The close's saves, the frame's and the recent-file list's at the exit, wait once between them (twice made
// the close two minutes), and an end signal during the wait ends it at once (not when the other copy is
// done): the saves go on without the lock, which the log says once.
TEST_F(ShellTest, ACloseBehindACopyThatKeepsWritingWaitsOnce) {
    struct Case {
        const char* name;
        int writes;  // of the other copy, ten a second
        bool signal; // SIGTERM comes during the close's wait
    } cases[] = {{"a window close", 6000, false}, {"SIGTERM during the close", 300, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        const std::string profile = Profile();
        const std::string folder = profile.substr(0, profile.rfind('/'));
        RewritingCopy writer(folder, profile, read_text(profile), c.writes);
        CapturedDiagnostics diagnostics;
        QPointer<CMainFrame> frame = Frame();
        std::thread signal;
        if (c.signal)
            signal = std::thread([] {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                ::kill(::getpid(), SIGTERM);
            });
        frame->close();
        if (signal.joinable()) signal.join();
        ASSERT_TRUE(WaitUntil([&] { return frame.isNull(); }));
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
        EXPECT_EQ(diagnostics.Count("is written without its lock"), 1);
    }
}

// A save onto a full disk keeps the old profile whole and says so: File > Exit in a box and in the log, the
// end of the desktop session in the log alone, so that nothing holds up the logout; with the log off (Debug
// 0, the default) on standard error, which the desktop keeps.
TEST_F(ShellTest, ASaveOntoAFullDiskIsToldToTheUserAndTheLog) {
    CapturedDiagnostics diagnostics(CapturedDiagnostics::kLogFails); // what would reach the log, were it on
    PadPast(Profile(), 64 << 10);
    const std::string said = "qvauth: The settings could not be saved to \"" + Profile() + "\"";
    for (const char* how : {"exit", "logout"}) {
        SCOPED_TRACE(how);
        boxes.clear();
        SetProfile("Settings", "Debug", "0");
        ASSERT_TRUE(Start());
        ASSERT_EQ(g_debugLevel, 0);
        SetProfile("Settings", "WindowPos", nullptr);
        QFile file(QString::fromStdString(Profile()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        const int loggedBefore = diagnostics.Count("could not be written");
        QPointer<CMainFrame> frame = Frame();
        CapturedStandardError standardError;
        {
            FullDisk full(64 << 10);
            if (std::strcmp(how, "exit") == 0)
                frame->close();
            else
                theApp.EndSession();
            ASSERT_TRUE(WaitUntil([&] { return frame.isNull(); })) << "the frame closed";
        }
        const bool onStandardError = standardError.Text().find(said) != std::string::npos;
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before) << "the old profile did not stay whole";
        file.close();
        EXPECT_EQ(diagnostics.Count("could not be written"), loggedBefore + 1);
        if (std::strcmp(how, "exit") == 0) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.toStdString().find("could not be saved"), std::string::npos)
                << boxes[0].text.toStdString();
            EXPECT_FALSE(onStandardError) << standardError.Text();
        } else {
            EXPECT_TRUE(boxes.empty());
            EXPECT_TRUE(onStandardError) << standardError.Text();
        }
    }
}

} // namespace

namespace {

// Nothing of the user's own copy is touched: the profile, the registry file, the log and the
// single-instance socket all lie in the test's folder, so tests pass while the user runs the program.
TEST_F(ShellTest, PerUserStateLiesInTheTestsFolder) {
    ASSERT_TRUE(Start());
    const std::string root = dir.path().toStdString() + "/";
    const std::pair<const char*, std::string> places[] = {
        {"profile", theApp.m_pszProfileName},
        {"log", g_logPath},
        {"instance socket", WindowClassServerName(QString::fromLatin1(kMainWindowClass)).toStdString()},
        {"registry", std::getenv("QVAUTH_REGISTRY_FILE")},
    };
    for (const auto& [what, path] : places)
        EXPECT_EQ(path.rfind(root, 0), 0u) << what << ": " << path;
}

} // namespace
