// The application object: start-up, the profile location, the command line, the launch-file
// registration, the screen fonts and the exit. theApp is its one instance.
#pragma once

#include "default_connections.h"
#include "gui_font.h"
#include "gui_messagebox.h"
#include "session_request.h"
#include "settings_link.h"
#include "winapp.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

class CDlgSplash;
class CMacro;
class CMainFrame;
class CWndWaiting;
class LockWaitBudget;
class QEventLoop;
class QObject;
class QWidget;
class WindowClassServer;

// The main window's class name, which the second copy looks for.
extern const char* const kMainWindowClass;

// The registry keys the application reads.
extern const char* const kLogFileRegKey; // under HKEY_LOCAL_MACHINE
extern const char* const kIniFileRegKey; // under HKEY_CURRENT_USER

class CQVAuthCommandLineInfo : public CCommandLineInfo {
  public:
    void ParseParam(const char* param, BOOL isFlag, BOOL isLast) override;
};

constexpr int kMaxDefaultConns = DEFAULT_CONN_ROWS;

class CVardaApp : public CWinApp, public CVardaAppSettings {
  public:
    CVardaApp();
    ~CVardaApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    bool OpenDocumentFile(const char* path) override;
    // The desktop session ends or an end signal came: File > Exit, the frame's close with its saves, and no
    // question that would hold the logout up. Open dialogs are dismissed first; during start-up the end is
    // remembered and Run carries it out. Calling it again changes nothing.
    void EndSession();
    // The event loop from the end of start-up to the close; an end that came before the loop or that had
    // to make the loops return closes the frame here.
    void Run();
    // An end was asked for (or a signal came) in this run.
    bool EndRequested() const;
    // The saves of one close, the frame's as it closes and the recent-file list's in ExitInstance, wait for
    // a lock that another copy keeps once between them: from the frame's close to the end of ExitInstance,
    // or to a close that did not happen.
    void BeginCloseSaves();
    void EndCloseSaves();

    void LocateProfile();
    void GetCentralizedSettings();
    void RegisterLaunchFileType();
    // Makes a LOGFONT the screen font of the active session view and of the application.
    void ApplyScreenFont(LOGFONT font);
    void OnChooseFont();
    void OnAppAbout();
    void OnToggleSplash();
    void OnUpdateToggleSplash(CCmdUI* ui);
    // "Macro: " and the description, or "Macro 07" for a macro without one.
    QString GetMacroCommandText(int macroNumber) const;
    // A function name such as "User Macro 02", " - " and the description of the macro of that name unless
    // it is "(empty)": "User Macro 02 - Logon", or "User Macro 02 - " for a macro without a record.
    std::string GetMacroFunctionName(const std::string& name) const;
    // Commands 32896 to 32907: play macro id - 32895 in the active session view.
    void OnPlayUserMacro(UINT id);
    void OnUpdateUserMacro(CCmdUI* ui);
    int LoadDefaultConnections();
    // Shows the listing of a key map (KEYMAP_T27, KEYMAP_IBM3270, KEYMAP_IBM5250) in the key-description
    // window.
    void ShowKeyMappings(int keyMapIndex);
    // Copies the CANDE editing setting into every open session, so a change takes effect at once.
    void ApplyCandeEditing();
    // Configure Options (32934) and the older Miscellaneous Emulation Options (32847).
    void OnConfigure();
    void OnMiscOptions();
    // Puts a document name at the top of the recent-file list; names holding "!" are left out.
    void AddToRecentFileList(const char* name) override;
    // The application's own text: string 57344.
    static QString AppTitle();

    // Reads the diagnostic log's path from the registry; the default stays unless the whole value fits.
    static void ReadLogPathSetting();

    CMainFrame* MainFrame() const;
    // This copy's hold on the main window class, from the first step of start-up to its end.
    WindowClassServer* ClassServer() const { return m_classServer.get(); }
    // The exit status of a start that ended before its window: 0 only when a running copy took it over.
    int StartFailureStatus() const { return m_startFailureStatus; }

  private:
    // Every member that holds a window or another object of Qt's: a run that ends in exit() (Qt's X
    // connection ends the program so when its display goes away) leaves them to the end of the process,
    // when Qt's own statics are gone and deleting them crashes, so their owner is never deleted. A run that
    // returns has let them go in ExitInstance.
    struct QtObjects {
        std::unique_ptr<CFont> screenFont;
        std::unique_ptr<CFont> specialFont;
        std::unique_ptr<CDlgSplash> splash;
        std::unique_ptr<WindowClassServer> classServer;
        std::unique_ptr<QObject> endContext;
    };
    QtObjects* const m_qtObjects;

  public:
    int m_statusPage = 1;
    int m_statusRow = 1;
    int m_statusCol = 1;
    LOGFONT m_logFont{};
    LOGFONT m_logFontSpecial{};
    std::unique_ptr<CFont>& m_pScreenFont = m_qtObjects->screenFont;
    std::unique_ptr<CFont>& m_pSpecialFont = m_qtObjects->specialFont;
    int m_specialFaceDiffers = 0;
    int m_fontGeneration = 0;
    CMacro* m_pMacro = nullptr;
    // A window can exist only once Qt runs, so the splash is made when start-up begins.
    std::unique_ptr<CDlgSplash>& m_dlgSplash = m_qtObjects->splash;
    std::unique_ptr<WindowClassServer>& m_classServer = m_qtObjects->classServer;
    BYTE m_showSplash = 1;
    int m_defaultConnCursor = 0;
    int m_defaultConnCount = 0;
    struct_default_conn m_defaultConns[kMaxDefaultConns] = {};
    BYTE m_macroRecording = 0;
    int m_macroCount = 0;

    // Tests follow the start-up steps by their numbers.
    std::function<void(int step)> m_onStartupStep;

  private:
    static constexpr int kEndSessionRetries = 40;
    int m_endSessionRetries = 0;
    int m_startFailureStatus = 1;
    bool m_starting = false;
    bool m_inMainLoop = false;
    bool m_endRequested = false;
    // Lives for one run: the end's retries and its dismissal of dialogs go with it.
    std::unique_ptr<QObject>& m_endContext = m_qtObjects->endContext;
    MessageBoxHook m_boxesBeforeEnd;
    std::unique_ptr<LockWaitBudget> m_closeSaves;
    // The splash's loop while it runs.
    QEventLoop* m_splashLoop = nullptr;
    void CloseMainFrame();
    BOOL StartUp();
    // The splash for its 1.5 seconds, or until an end of the program.
    void ShowSplash();
    // Whether a Quit event sent now ends the run as an end signal does.
    bool QuitEndsRun() const;
    // The session manager's request for the data: the settings are saved and the program goes on.
    void CommitSessionData();
    void Step(int number) {
        if (m_onStartupStep) m_onStartupStep(number);
    }
};

extern CVardaApp theApp;

QString FormatMacroCommandText(int macroNumber, const QString& description);

extern std::string g_productName;
extern int g_startMinimized;
extern CMultiDocTemplate* g_pDocTemplate;
// The centralized-settings waiting window while it is shown.
extern CWndWaiting* g_pWaitingWnd;
