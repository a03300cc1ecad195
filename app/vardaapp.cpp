#include "vardaapp.h"

#include "about_dialog.h"
#include "central_download.h"
#include "child_frame.h"
#include "dlg_macros.h"
#include "app_commands.h"
#include "engine.h"
#include "file_lock.h"
#include "gui_convert.h"
#include "gui_handles.h"
#include "gui_help.h"
#include "gui_instance.h"
#include "gui_messagebox.h"
#include "gui_window_gone.h"
#include "macro.h"
#include "macro_commands.h"
#include "key_desc_wnd.h"
#include "mainframe.h"
#include "messages.h"
#include "paths.h"
#include "resources.h"
#include "session_end.h"
#include "term_view.h"
#include "winsock.h"
#include "wnd_waiting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

const char* const kMainWindowClass = "WC_QVAUTH_TOV";
const char* const kLogFileRegKey = "Software\\Corvelle\\Quovera Web Authoring Tool";
const char* const kIniFileRegKey = "SOFTWARE\\Corvelle\\Tov";

// Defined before theApp: its constructor sets them, and globals of one file are built in order.
std::string g_productName;
int g_startMinimized;
CMultiDocTemplate* g_pDocTemplate;
CWndWaiting* g_pWaitingWnd;

CVardaApp theApp;

namespace {
constexpr DWORD kRegistryPathSize = 260;

// The help page beside the program, or where an installation keeps it.
QString find_help_page() {
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/qvauth-help.html"),
                                     dir + QStringLiteral("/../share/qvauth/qvauth-help.html")})
        if (QFileInfo::exists(candidate)) return QFileInfo(candidate).canonicalFilePath();
    return QString();
}

// A save that waits for another copy's lock holds the window up to a minute: the user is shown why.
void show_lock_wait(bool waiting) {
    if (!qApp || QThread::currentThread() != qApp->thread()) return;
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    if (CMainFrame* frame = theApp.MainFrame()) frame->ShowSettingsWait(waiting);
}
} // namespace

void CQVAuthCommandLineInfo::ParseParam(const char* param, BOOL isFlag, BOOL isLast) {
    if (isFlag && std::strcmp(param, "b") == 0) {
        g_startMinimized = 1;
        // Not passed on, but a document named before it must still be opened.
        ParseLast(isLast);
        return;
    }
    CCommandLineInfo::ParseParam(param, isFlag, isLast);
}

CVardaApp::CVardaApp() : m_qtObjects(new QtObjects) {
    g_productName = "Tov";
    ReadLogPathSetting();

    OnCommand(ID_APP_ABOUT, [this] { OnAppAbout(); });
    OnCommand(ID_TOGGLE_SPLASH, [this] { OnToggleSplash(); });
    OnUpdateCommandUI(ID_TOGGLE_SPLASH, [this](CCmdUI* ui) { OnUpdateToggleSplash(ui); });
    OnCommand(ID_CHOOSE_FONT, [this] { OnChooseFont(); });
    OnCommand(ID_FILE_NEW, [] {
        if (g_pDocTemplate) g_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
        FocusActiveTermView();
    });
    OnUpdateCommandUI(ID_FILE_NEW, [this](CCmdUI* ui) {
        ui->Enable(CMultiDocTemplate::HasOpener() && !m_macroRecording && !m_disableConnectDialog);
    });
    OnCommandRange(ID_PLAY_MACRO_FIRST, ID_PLAY_MACRO_LAST, [this](UINT id) { OnPlayUserMacro(id); });
    OnUpdateCommandUIRange(ID_PLAY_MACRO_FIRST, ID_PLAY_MACRO_LAST,
                           [this](CCmdUI* ui) { OnUpdateUserMacro(ui); });
    InstallAppCommands(this);
    InstallOptionCommands(this);
}

CVardaApp::~CVardaApp() = default;

void CVardaApp::ReadLogPathSetting() {
    std::snprintf(g_logPath, sizeof g_logPath, "%s", DefaultLogPath().c_str());
    // Read into a buffer of its own: a missing or overlong value must leave the default in place.
    char value[kRegistryPathSize];
    if (ReadRegistryValue(kLogFileRegKey, "LogFile", value, sizeof value, HKEY_LOCAL_MACHINE) ==
            ERROR_SUCCESS &&
        value[0] != 0)
        std::snprintf(g_logPath, sizeof g_logPath, "%s", value);
}

QString CVardaApp::AppTitle() {
    return QString::fromLatin1(LoadResourceString(AFX_IDS_APP_TITLE));
}

CMainFrame* CVardaApp::MainFrame() const {
    return qobject_cast<CMainFrame*>(m_pMainWnd);
}

BOOL CVardaApp::InitInstance() {
    SetMessageBoxTitle(AppTitle());
    SetFocusAfterMessageBox(FocusActiveTermView);
    SetHelpFile(find_help_page());

    m_starting = true;
    EndCloseSaves();
    m_endRequested = false;
    m_endSessionRetries = 0;
    m_endContext = std::make_unique<QObject>();
    SetLockWaitNotice(show_lock_wait);
    // From the first step on, an end signal is remembered; it is acted on once start-up is done.
    InstallSessionEndHandlers([this] { EndSession(); }, [this] { CommitSessionData(); },
                              [this] { return QuitEndsRun(); });
    const BOOL started = StartUp();
    m_starting = false;
    return started;
}

BOOL CVardaApp::StartUp() {
    Step(1);
    // The class is claimed now, not when the frame exists: a copy started while this one is still on its
    // way (fetching centralized settings, say) must find it.
    m_classServer = std::make_unique<WindowClassServer>();
    m_startFailureStatus = 1;
    switch (m_classServer->ClaimClass(QString::fromLatin1(kMainWindowClass))) {
    case WindowClassServer::AnotherCopy:
        // The running copy shows its window: this start did what was asked.
        m_classServer.reset();
        m_startFailureStatus = 0;
        return FALSE;
    case WindowClassServer::Unanswered:
        // No window here and none brought forward: the one who started it must hear why.
        std::fprintf(stderr, "qvauth: another copy of the program is running but does not answer; "
                             "this start ends without a window.\n");
        m_classServer.reset();
        return FALSE;
    case WindowClassServer::StillEnding:
        std::fprintf(stderr, "qvauth: another copy of the program is closing but has not ended in time; "
                             "this start ends without a window.\n");
        m_classServer.reset();
        return FALSE;
    case WindowClassServer::WaitCutShort:
        // Ended while it waited for the other copy's end: nothing was started, nothing to save.
        m_classServer.reset();
        m_startFailureStatus = 0;
        return FALSE;
    default: break;
    }

    Step(2);
    if (WSAStartup(0x0101) != 0) {
        AfxMessageBox(QString::fromLatin1(LoadResourceString(IDP_SOCKETS_INIT_FAILED)));
        return FALSE;
    }

    // Step 3, the three-dimensional dialog controls, is how Qt draws anyway.
    Step(4);
    LocateProfile();

    Step(5);
    LoadStdProfileSettings(9);

    Step(6);
    g_pDocTemplate = new CMultiDocTemplate(IDR_SESSIONTYPE);
    AddDocTemplate(g_pDocTemplate);
    InstallSessionTemplate();

    Step(7);
    InstallWindowPostHook();
    InitHostEngine(nullptr);

    Step(8);
    GetCentralizedSettings();

    Step(9);
    delete m_pMacro;
    m_pMacro = new CMacro; // loads the macros
    m_pMacro->SetMessageHandler([](const std::string& text) {
        AfxMessageBox(QString::fromLatin1(text.c_str()), MB_ICONEXCLAMATION);
    });
    // A full macro ends its recording as Stop Recording does, once the key that filled it is handled.
    m_pMacro->SetRecordingFullHandler([this] {
        if (CMainFrame* frame = MainFrame()) frame->Router()->PostCommand(ID_STOP_RECORDING);
    });
    // Replay goes into the active session view.
    m_pMacro->SetActiveTargetSource([]() -> CMacroTarget* { return GetActiveTermView(); });

    Step(10);
    m_dlgSplash = std::make_unique<CDlgSplash>();
    auto* frame = new CMainFrame;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        delete frame;
        return FALSE;
    }
    m_pMainWnd = frame;
    // A main window destroyed from outside leaves nothing to use and would keep the instance socket,
    // swallowing every later start: the program ends as at File > Exit.
    WatchNativeWindowGone(frame, [this] { EndSession(); });

    Step(11);
    if (g_pWaitingWnd) frame->SetTimer(IDT_WAIT_WINDOW, 5000);

    Step(12);
    g_guiMode = 1;

    Step(13);
    RegisterLaunchFileType();

    Step(14);
    CQVAuthCommandLineInfo commandLine;
    ParseCommandLine(commandLine);

    Step(15);
    SetDefaultColors(m_attrFore, m_attrBack, &m_statusFore, &m_statusBack, &m_secureColor, &m_selectFore,
                     &m_selectBack, &m_activeFore, &m_activeBack, &m_uninitColor);

    Step(16);
    int showCmd = g_startMinimized ? SW_SHOWMINIMIZED : m_nCmdShow;
    showCmd = frame->RestoreSettings(showCmd);

    Step(17);
    // A document that cannot open closes its own session window with its message; the program goes on
    // with the main window, as it does after any failed connection.
    // An end that came already opens nothing more (Run closes the frame).
    if (commandLine.m_nShellCommand != CCommandLineInfo::FileNew && !EndRequested())
        ProcessShellCommand(commandLine);

    Step(18);
    ShowWindow(frame, showCmd);
    frame->update();

    Step(19);
    if (GetProfileInt("Display", "SplashScreen", 1) != 0) {
        if (!EndRequested() && frame->SetTimer(IDT_SPLASH, 1500)) ShowSplash();
        m_showSplash = 1;
    } else {
        m_showSplash = 0;
    }

    Step(20);
    m_defaultConnCount = EndRequested() ? 0 : LoadDefaultConnections();
    for (m_defaultConnCursor = 0; m_defaultConnCursor < m_defaultConnCount; ++m_defaultConnCursor)
        g_pDocTemplate->OpenDocumentFile(nullptr, TRUE);
    m_defaultConnCount = 0;

    Step(21);
    g_startMinimized = 0;
    return TRUE;
}

int CVardaApp::ExitInstance() {
    WSACleanup();
    ShutdownHostEngine();
    SetPostMessageHook(nullptr);
    g_guiMode = 0;
    int result = CWinApp::ExitInstance();
    EndCloseSaves();
    m_docTemplates.clear();
    delete g_pDocTemplate;
    g_pDocTemplate = nullptr;
    m_dlgSplash.reset();
    CDlgMacros::CloseRecordingWindow();
    delete m_pMacro;
    m_pMacro = nullptr;
    delete g_pKeyDescWnd;
    // A run that ends within the waiting window's five seconds takes it along.
    delete g_pWaitingWnd;
    g_pWaitingWnd = nullptr;
    m_classServer.reset();
    m_pScreenFont.reset();
    m_pSpecialFont.reset();
    // The run is over: a signal that came during it, and the end's own state, do not reach the next run.
    m_endContext.reset();
    if (m_endRequested) SetMessageBoxHook(std::move(m_boxesBeforeEnd));
    m_boxesBeforeEnd = nullptr;
    m_endRequested = false;
    ResetSessionEndSignal();
    return result;
}

bool CVardaApp::EndRequested() const {
    return m_endRequested || SessionEndSignalled();
}

void CVardaApp::BeginCloseSaves() {
    if (!m_closeSaves) m_closeSaves = std::make_unique<LockWaitBudget>();
}

void CVardaApp::EndCloseSaves() {
    m_closeSaves.reset();
}

void CVardaApp::ShowSplash() {
    // Not QDialog::exec: showing a window runs events already, and an end acted on there would end the
    // dialog before exec's loop exists, a loop that nothing would end then. This one ends with the dialog
    // and with any end of the program, and is not entered when either came first.
    QEventLoop loop;
    m_splashLoop = &loop;
    QObject::connect(m_dlgSplash.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    m_dlgSplash->setWindowModality(Qt::ApplicationModal);
    m_dlgSplash->show();
    if (m_dlgSplash->isVisible() && !EndRequested()) loop.exec(QEventLoop::DialogExec);
    m_splashLoop = nullptr;
    QObject::disconnect(m_dlgSplash.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    m_dlgSplash->hide();
}

bool CVardaApp::QuitEndsRun() const {
    // After File > Exit the frame is closed and Qt's own Quit ends the loop; an end under way has its course.
    if (m_endRequested) return false;
    if (m_starting) return true;
    CMainFrame* frame = MainFrame();
    return frame && frame->isVisible();
}

void CVardaApp::CommitSessionData() {
    if (CMainFrame* frame = MainFrame()) frame->SaveSettingsAsked();
}

void CVardaApp::EndSession() {
    if (!m_endRequested) {
        m_endRequested = true;
        // Nothing may wait for an answer now: a box takes its harmless answer at once, a dialog that
        // opens is dismissed.
        m_boxesBeforeEnd = SetMessageBoxHook([](const MessageBoxCall& call) {
            const UINT buttons = call.type & MB_TYPEMASK;
            return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK;
        });
        if (!m_endContext) m_endContext = std::make_unique<QObject>();
        QApplication::instance()->installEventFilter(NewModalDismisser(m_endContext.get()));
    }
    DismissModalWindows();
    // Start-up goes on to its end with nothing more to open or show; Run closes the frame.
    if (m_starting) {
        if (m_dlgSplash && m_dlgSplash->isVisible()) m_dlgSplash->reject();
        if (m_splashLoop) m_splashLoop->quit();
        return;
    }
    // A dialog's own loop must end before the frame that owns it goes: the end comes back once the loop
    // has returned. A loop that does not return in time is made to, and Run closes the frame.
    const int mainLevel = m_inMainLoop ? 1 : 0;
    const bool nested = QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
                        QThread::currentThread()->loopLevel() > mainLevel;
    if (nested) {
        if (m_endSessionRetries++ < kEndSessionRetries)
            QTimer::singleShot(50, m_endContext.get(), [this] { EndSession(); });
        else
            QCoreApplication::exit(0);
        return;
    }
    CloseMainFrame();
    QCoreApplication::quit();
}

void CVardaApp::CloseMainFrame() {
    // File > Exit: the frame saves the settings and window position as it closes, once, however often
    // it is asked to close.
    if (CMainFrame* frame = MainFrame()) frame->close();
}

void CVardaApp::Run() {
    if (EndRequested()) {
        // The end came during start-up (or its signal came with no loop to read it): no loop runs.
        EndSession();
    } else {
        m_inMainLoop = true;
        QApplication::exec();
        m_inMainLoop = false;
        if (m_endRequested) CloseMainFrame();
    }
    // The frame's deletion was posted by its close.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool CVardaApp::OpenDocumentFile(const char* path) {
    return CWinApp::OpenDocumentFile(path);
}

void CVardaApp::LocateProfile() {
    char value[kRegistryPathSize];
    if (ReadUserRegistryValue(kIniFileRegKey, "IniFileName", value, sizeof value) == ERROR_SUCCESS &&
        value[0] != 0) {
        m_pszProfileName = value;
    } else {
        // The framework's default: the program's name with ".ini", in the user's configuration folder.
        QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        if (base.isEmpty()) base = QStringLiteral("qvauth");
        m_pszProfileName = UserConfigDir() + "/" + base.toStdString() + ".ini";
    }
    SetAppProfileName(m_pszProfileName);
}

void CVardaApp::GetCentralizedSettings() {
    LoadCentralizedSettingsUrl(*this);
    GetCentralizedSettingsAtStartUp(m_centralizedSettingsUrl, g_productName, &g_pWaitingWnd);
}

int CVardaApp::LoadDefaultConnections() {
    return ReadDefaultConnections(m_defaultConns);
}

void CVardaApp::ShowKeyMappings(int keyMapIndex) {
    ShowKeyMappingsWindow(keyMapIndex);
}

void CVardaApp::AddToRecentFileList(const char* name) {
    if (name && m_pRecentFileList) AddToRecentList(&m_pRecentFileList->m_arrNames, name);
}

void CVardaApp::OnAppAbout() {
    CDlgAbout dialog(nullptr);
    dialog.exec();
}

void CVardaApp::OnToggleSplash() {
    m_showSplash = m_showSplash ? 0 : 1;
    WriteProfileInt("Display", "SplashScreen", m_showSplash);
}

void CVardaApp::OnUpdateToggleSplash(CCmdUI* ui) {
    ui->SetCheck(m_showSplash ? 1 : 0);
}

QString FormatMacroCommandText(int macroNumber, const QString& description) {
    if (!description.isEmpty()) return QStringLiteral("Macro: ") + description;
    return QStringLiteral("Macro %1").arg(macroNumber, 2, 10, QLatin1Char('0'));
}

QString CVardaApp::GetMacroCommandText(int macroNumber) const {
    const std::string description = m_pMacro ? m_pMacro->GetDescription(macroNumber) : std::string();
    return FormatMacroCommandText(macroNumber, QString::fromLatin1(description.c_str()));
}

std::string CVardaApp::GetMacroFunctionName(const std::string& name) const {
    std::string description = m_pMacro ? m_pMacro->GetDescriptionByName(name) : std::string();
    if (description == MACRO_EMPTY_DESCRIPTION) description.clear();
    return name + " - " + description;
}

void CVardaApp::OnPlayUserMacro(UINT id) {
    if (m_pMacro) m_pMacro->PlayMacro(static_cast<int>(id - ID_PLAY_MACRO_FIRST) + 1);
    FocusActiveTermView();
}

void CVardaApp::OnUpdateUserMacro(CCmdUI* ui) {
    const int number = static_cast<int>(ui->m_nID - ID_PLAY_MACRO_FIRST) + 1;
    ui->Enable(m_pMacro && m_pMacro->HasKeystrokes(number) && !m_macroRecording && GetActiveTermView());
    ui->SetText(GetMacroCommandText(number));
}
