// The main window: a multiple-document frame with the dockable menu bar that switches between menus 112
// and 115, the File/Host and Macro toolbars, the status bar with nine panes, the frame's timers, and the
// restoring and saving of the settings and the window position.
#pragma once

#include "gui_commands.h"
#include "tree_node.h"
#include "wingdi.h"

#include <QList>
#include <QMainWindow>
#include <QString>

#include <map>
#include <vector>

class CHiResToolBar;
class CTRQStatusBar;
class CWebPane;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class WindowTimers;
class CFont;

// The nine status-bar panes, left to right (0: the message pane).
extern const UINT g_statusIndicators[9];
// The list fonts of the colour list box and the scheme preview.
extern CFont* g_listFont;
extern CFont* g_listFontItalic;
extern int g_listLineHeight;

// A number below 100 as two characters: the tens digit or a blank, then the units digit.
QString FormatPaneNumber(int number);
// The terminal family shown for a negotiated terminal type: "T27", "3270", "5250", "none", or empty.
QString PaneTermTypeWord(int termType);
// The tool tip of a user-macro button (32896 to 32907), cut as the wide tool tip buffer cuts it.
QString MacroToolTipText(UINT commandId);
// An entry of the Window menu's list of open windows: "&1 title" for the first nine, "10 title" on.
QString WindowListEntryText(int number, const QString& title);
// The show state a saved placement comes back in: minimised windows come back as they were before.
UINT RestorableShowState(const WINDOWPLACEMENT& placement);

class CMainFrame : public QMainWindow, public CCmdTarget {
    Q_OBJECT
  public:
    CMainFrame();
    ~CMainFrame() override;

    // Creates the window from resource 112 (title, menus, accelerators); false when creation failed.
    bool LoadFrame(UINT resourceId);
    // Loads every settings group, builds the fonts and shows the frame; returns the show command the frame
    // was shown with.
    int RestoreSettings(int showCmd);
    // The session manager asks for the data while the program goes on: the settings and the recent-file
    // list are saved as the close saves them, asking nothing. False when there was nothing to save (the
    // settings are not restored yet, or the close saves them).
    bool SaveSettingsAsked();
    void UpdateMacroToolbar(bool sessionsOpen);
    void DockMacroBar();
    void SaveBarState();

    UINT SetTimer(UINT id, UINT intervalMs);
    BOOL KillTimer(UINT id);
    bool IsTimerActive(UINT id) const;
    void OnTimer(UINT id);

    CommandRouter* Router() const { return m_router; }
    QMdiArea* MdiArea() const { return m_mdiArea; }
    QMenuBar* MenuBarFor(UINT menuId) const;
    // 112 or 115: the menu the menu bar shows.
    UINT ActiveMenuId() const { return m_activeMenu; }
    // Runs the update handlers of the toolbar buttons and the status panes now.
    void RunIdleUpdate();
    // The Window menu, and the refill of its list of open windows that its opening runs.
    QMenu* WindowMenu() const { return m_windowMenu; }
    void UpdateWindowList();
    // A save waits for another copy's lock (true) or is done waiting (false): the status bar says so, and the
    // window is painted at once, as the wait holds up its event loop.
    void ShowSettingsWait(bool waiting);

    int m_currentMacro = -1;
    int m_macroBarWanted = 1;
    int m_openSessions = 0;
    CTRQStatusBar* m_wndStatusBar = nullptr;
    CHiResToolBar* m_wndToolBar = nullptr;
    CHiResToolBar* m_wndMacroBar = nullptr;
    // Transmit, Specify, Local, Toggle Forms Mode and Print Screen of the active session.
    CHiResToolBar* m_wndHostBar = nullptr;
    CWebPane* m_wndWebPane = nullptr;
    CWebLinkNode m_globalLinks;
    CWebLinkNode m_userLinks;

    // The menu a right-click on the bars or the dock area offers: the View menu's entries, under the same
    // enabling rules as the View menu of the menu shown.
    QMenu* createPopupMenu() override;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The close is under way, or done: a close asked for again saves nothing twice.
    bool m_closing = false;
    bool m_closed = false;
    bool m_settingsRestored = false;
    // What the close saves, within a save scope of the caller's.
    void WriteFrameSettings();
    bool PreCreateWindow();
    int OnCreate();
    void BuildMenuBar();
    void AddMenuImages();
    void RegisterCommands();
    void OnChildActivated(QMdiSubWindow* child);
    void ShowMenu(UINT menuId);
    void UpdateTitle();
    void UpdatePanes();

    void OnUpdatePaneTermType(CCmdUI* ui);
    void OnUpdatePaneCol(CCmdUI* ui);
    void OnUpdatePaneRow(CCmdUI* ui);
    void OnUpdatePanePage(CCmdUI* ui);
    void OnUpdatePaneForms(CCmdUI* ui);
    void OnUpdatePaneReceive(CCmdUI* ui);
    void OnUpdatePaneInsert(CCmdUI* ui);
    void OnUpdatePaneScript(CCmdUI* ui);
    void OnToggleToolBar();
    void OnToggleMacroBar();
    void OnToggleTextLabels();
    void OnToggleLargeIcons();
    void OnArrangeIcons();
    void OnToggleWebLinks();
    void OnUpdateWebLinks(CCmdUI* ui);
    void OnWebLinkManager();
    void OnUpdateWebLinkManager(CCmdUI* ui);
    void OnWebLinkCommand(UINT id);
    void RebuildWebLinksMenu(QMenu* menu);
    void RefillWebPane();
    // Map Keyboard: the dialog for one family (key-map index and terminal type).
    void OnMapKeyboard(int keyMapIndex, int termType);
    void OnUpdateMapKeyboard(CCmdUI* ui);
    void OnMacroManager();
    void OnUpdateMacroManager(CCmdUI* ui);
    void OnStopRecording();
    void OnPauseRecording();
    void OnUpdateRecordingCommands(CCmdUI* ui);

    CommandRouter* m_router = nullptr;
    WindowTimers* m_timers = nullptr;
    QMdiArea* m_mdiArea = nullptr;
    QToolBar* m_menuHost = nullptr;
    std::map<UINT, QMenuBar*> m_menuBars;
    std::map<UINT, QAction*> m_menuBarActions;
    UINT m_activeMenu = 0;
    QMenu* m_windowMenu = nullptr;
    // The menus that end with the links tree; their popups point into the pane root.
    std::vector<QMenu*> m_webLinksMenus;
    QList<QAction*> m_windowListActions;
};
