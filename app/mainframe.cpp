/*
 * The main window. It hosts two menu bars, one for no session and one for sessions, and switches
 * between them as session windows activate. It also holds three CHiResToolBar rows (file/host,
 * macro, host functions), a status bar whose panes are filled by update handlers, a dock pane of
 * web links, and the MDI area. Commands go through a CommandRouter that tries the active view,
 * then the frame, then the application. RegisterCommands installs the handlers, and idle updates
 * refresh the visible toolbar buttons and the panes. RestoreSettings must follow OnCreate.
 * closeEvent saves once, closes every session window, and accepts only when none is left.
 */
#include "mainframe.h"

#include "about_dialog.h"
#include "dlg_key_map.h"
#include "dlg_macros.h"
#include "dlg_weblink_mgr.h"
#include "gui_convert.h"
#include "gui_help.h"
#include "gui_instance.h"
#include "gui_messagebox.h"
#include "gui_settings_save.h"
#include "gui_timers.h"
#include "hires_toolbar.h"
#include "key_desc_wnd.h"
#include "link_open_qt.h"
#include "macro.h"
#include "macro_commands.h"
#include "resources.h"
#include "screen_fonts.h"
#include "term_view.h"
#include "trq_status_bar.h"
#include "tree_menu.h"
#include "vardaapp.h"
#include "web_pane.h"
#include "wnd_waiting.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeySequence>
#include <QApplication>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <malloc.h>

// Nine panes. Index 0 is the message pane, which UpdatePanes leaves alone.
const UINT g_statusIndicators[9] = {ID_SEPARATOR,         ID_INDICATOR_TERMTYPE, ID_INDICATOR_COL,
                                    ID_INDICATOR_ROW,     ID_INDICATOR_PAGE,     ID_INDICATOR_FORMS,
                                    ID_INDICATOR_RECEIVE, ID_INDICATOR_INSERT,   ID_INDICATOR_SCRIPT};

namespace {
constexpr int kIdleUpdateMs = 250;
constexpr UINT kMenuBarId = 0xE8FF;
constexpr COLORREF kToolbarMask = 0xFF00FF;
// Tooltips of macro buttons show at most this many characters of the macro's text.
constexpr int kWideToolTipChars = 39;
const char* const kSettingsWaitText =
    "Waiting for another copy of the program to finish writing the settings...";

struct PaneTermTypeEntry {
    int termType;
    const char* word;
};
constexpr PaneTermTypeEntry g_paneTermTypeWords[] = {
    {TT_TD830, "T27"}, {TT_IBM3270, "3270"}, {TT_IBM5250, "5250"}, {TT_END, "none"}};

// The same command image at 16 pixels in two states, used for enabled and disabled menu entries.
QIcon menu_icon(UINT id) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(DrawCommandImage(id, 16, 0)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(DrawCommandImage(id, 16, 2)), QIcon::Disabled);
    return icon;
}

// The view of the active session window when its session was started.
CVardaView* started_view() {
    // Null when no session window is active or its session has not connected. The Forms, Receive
    // and Insert panes are blank then.
    CVardaView* view = GetActiveTermView();
    return view && view->m_connected ? view : nullptr;
}
} // namespace

// Examples: 7 gives " 7", 42 gives "42", and 100 or -1 fall back to their plain digits.
QString FormatPaneNumber(int number) {
    if (number < 0 || number >= 100) return QString::number(number);
    QString text(2, QLatin1Char(' '));
    if (number / 10) text[0] = QLatin1Char(static_cast<char>('0' + number / 10));
    text[1] = QLatin1Char(static_cast<char>('0' + number % 10));
    return text;
}

QString PaneTermTypeWord(int termType) {
    for (const auto& entry : g_paneTermTypeWords)
        if (entry.termType == termType) return QString::fromLatin1(entry.word);
    // A terminal type without a row gives an empty pane.
    return QString();
}

QString MacroToolTipText(UINT commandId) {
    // The first macro-play command is macro 1. Example: ID_PLAY_MACRO_FIRST + 2 gives macro 3.
    int number = static_cast<int>(commandId) - static_cast<int>(ID_PLAY_MACRO_FIRST) + 1;
    return theApp.GetMacroCommandText(number).left(kWideToolTipChars);
}

UINT RestorableShowState(const WINDOWPLACEMENT& placement) {
    // A window closed while minimised comes back normal, or maximised when it was maximised before.
    if (placement.showCmd == SW_SHOWMINIMIZED || placement.showCmd == SW_MINIMIZE ||
        placement.showCmd == SW_SHOWMINNOACTIVE)
        return (placement.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    return placement.showCmd;
}

CMainFrame::CMainFrame() {
    m_router = new CommandRouter(this);
    // Rebuilt at each routing, so the view that is active at that moment handles a command before
    // the frame and the application do.
    m_router->SetRouteProvider([this] {
        std::vector<const CCmdTarget*> route;
        if (CVardaView* view = GetActiveTermView()) route.push_back(view);
        route.push_back(this);
        route.push_back(&theApp);
        return route;
    });
    // Every timer started through SetTimer ends up in OnTimer.
    m_timers = new WindowTimers([this](UINT id) { OnTimer(id); }, this);
}

CMainFrame::~CMainFrame() {
    // The area reports a last activation while it is torn down; this half-destroyed frame must not hear it.
    if (m_mdiArea) disconnect(m_mdiArea, nullptr, this, nullptr);
    // Both fonts are created in OnCreate. The globals are reset so nothing uses the deleted fonts.
    delete g_listFont;
    delete g_listFontItalic;
    g_listFont = nullptr;
    g_listFontItalic = nullptr;
}

bool CMainFrame::LoadFrame(UINT resourceId) {
    const char* title = LoadResourceString(resourceId);
    // A missing resource string gives an empty title rather than a null read.
    setWindowTitle(QString::fromLatin1(title ? title : ""));
    setWindowIcon(LoadIconResource(IDI_MAINFRAME));
    PreCreateWindow();
    // PreCreateWindow's answer is not used here. Only OnCreate's 0 counts as success.
    return OnCreate() == 0;
}

bool CMainFrame::PreCreateWindow() {
    setObjectName(QString::fromLatin1(kMainWindowClass));
    // The application claimed the class when it started; from now on a second copy raises this window.
    WindowClassServer* server = theApp.ClassServer();
    // Without a class server, the window is neither handed over nor reported as registered.
    if (!server) return false;
    server->SetWindow(this);
    return server->IsRegistered();
}

// Returns -1 when the menu bars, the file/host bar, the status bar, the host bar or the web pane
// fail. A failed macro bar is only reported, and the frame goes on without it.
int CMainFrame::OnCreate() {
    m_openSessions = 0;
    m_macroBarWanted = 1;
    theApp.m_macroRecording = 0;
    m_currentMacro = -1;

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnChildActivated);
    setDockNestingEnabled(true);
    // Without a saved position the frame takes a good part of the screen, as a new window does elsewhere.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect available = screen->availableGeometry();
        // Example: an available area of 1920 x 1040 gives 1000 x 720. An area of 1024 x 700 gives
        // 921 x 630.
        resize(std::min(1000, available.width() * 9 / 10), std::min(720, available.height() * 9 / 10));
        // Moved before it exists, the window is placed by its frame: the title bar stays on the screen.
        move(available.topLeft());
    }

    BuildMenuBar();
    // BuildMenuBar stops at the first menu resource that is empty, so fewer than two bars means a
    // menu did not load.
    if (m_menuBars.size() != 2) return -1;
    AddMenuImages();

    m_wndToolBar = new CHiResToolBar(m_router, this);
    m_wndToolBar->setObjectName(QStringLiteral("FileHostToolBar"));
    if (!m_wndToolBar->LoadBitmapWithLabelsById(IDR_TOOLBAR_FILEHOST)) return -1;
    m_wndToolBar->setWindowTitle(QStringLiteral("Emulator Toolbar"));

    m_wndStatusBar = new CTRQStatusBar(this);
    setStatusBar(m_wndStatusBar);
    if (!m_wndStatusBar->SetIndicators(g_statusIndicators, 9)) return -1;

    addToolBar(Qt::TopToolBarArea, m_wndToolBar);

    m_wndMacroBar = new CHiResToolBar(m_router, this);
    m_wndMacroBar->setObjectName(QStringLiteral("MacroToolBar"));
    if (!m_wndMacroBar->LoadBitmapWithLabelsById(IDR_TOOLBAR_MACRO)) {
        delete m_wndMacroBar;
        m_wndMacroBar = nullptr;
        AfxMessageBox(QStringLiteral("Failed to create macro toolbar!"));
    } else {
        m_wndMacroBar->setWindowTitle(QStringLiteral("Macro Toolbar"));
        addToolBar(Qt::TopToolBarArea, m_wndMacroBar);
        // It stays hidden until sessions open. UpdateMacroToolbar then shows it when
        // m_macroBarWanted is set.
        m_wndMacroBar->hide();
        for (QAction* action : m_wndMacroBar->ButtonActions())
            if (QWidget* button = m_wndMacroBar->widgetForAction(action)) button->installEventFilter(this);
    }

    // The terminal functions of the active session, on a row of their own while sessions are open.
    m_wndHostBar = new CHiResToolBar(m_router, this);
    m_wndHostBar->setObjectName(QStringLiteral("HostToolBar"));
    if (!m_wndHostBar->LoadBitmapWithLabelsById(IDR_TOOLBAR_HOST)) return -1;
    m_wndHostBar->setWindowTitle(QStringLiteral("Host Toolbar"));
    addToolBar(Qt::TopToolBarArea, m_wndHostBar);
    // The break puts the host bar on its own row under the bars added before it.
    insertToolBarBreak(m_wndHostBar);
    m_wndHostBar->hide();
    // All six image sets are given after the layout is loaded. SetLargeIcons then chooses which
    // size is shown.
    m_wndHostBar->SetImageList(CHiResToolBar::LargeHot, IDB_HOST_LARGE_HOT, kToolbarMask);
    m_wndHostBar->SetImageList(CHiResToolBar::LargeNormal, IDB_HOST_LARGE_NORMAL, kToolbarMask);
    m_wndHostBar->SetImageList(CHiResToolBar::LargeDisabled, IDB_HOST_LARGE_DISABLED, kToolbarMask);
    m_wndHostBar->SetImageList(CHiResToolBar::SmallHot, IDB_HOST_SMALL_HOT, kToolbarMask);
    m_wndHostBar->SetImageList(CHiResToolBar::SmallNormal, IDB_HOST_SMALL_NORMAL, kToolbarMask);
    m_wndHostBar->SetImageList(CHiResToolBar::SmallDisabled, IDB_HOST_SMALL_DISABLED, kToolbarMask);
    m_wndHostBar->SetLargeIcons(TRUE);

    m_wndToolBar->SetImageList(CHiResToolBar::LargeHot, IDB_FILEHOST_LARGE_HOT, kToolbarMask);
    m_wndToolBar->SetImageList(CHiResToolBar::LargeNormal, IDB_FILEHOST_LARGE_NORMAL, kToolbarMask);
    m_wndToolBar->SetImageList(CHiResToolBar::LargeDisabled, IDB_FILEHOST_LARGE_DISABLED, kToolbarMask);
    m_wndToolBar->SetImageList(CHiResToolBar::SmallHot, IDB_FILEHOST_SMALL_HOT, kToolbarMask);
    m_wndToolBar->SetImageList(CHiResToolBar::SmallNormal, IDB_FILEHOST_SMALL_NORMAL, kToolbarMask);
    m_wndToolBar->SetImageList(CHiResToolBar::SmallDisabled, IDB_FILEHOST_SMALL_DISABLED, kToolbarMask);
    m_wndToolBar->SetLargeIcons(TRUE);
    if (m_wndMacroBar) {
        m_wndMacroBar->SetImageList(CHiResToolBar::LargeHot, IDB_MACRO_LARGE_HOT, kToolbarMask);
        m_wndMacroBar->SetImageList(CHiResToolBar::LargeNormal, IDB_MACRO_LARGE_NORMAL, kToolbarMask);
        m_wndMacroBar->SetImageList(CHiResToolBar::LargeDisabled, IDB_MACRO_LARGE_DISABLED, kToolbarMask);
        m_wndMacroBar->SetImageList(CHiResToolBar::SmallHot, IDB_MACRO_SMALL_HOT, kToolbarMask);
        m_wndMacroBar->SetImageList(CHiResToolBar::SmallNormal, IDB_MACRO_SMALL_NORMAL, kToolbarMask);
        m_wndMacroBar->SetImageList(CHiResToolBar::SmallDisabled, IDB_MACRO_SMALL_DISABLED, kToolbarMask);
        m_wndMacroBar->SetLargeIcons(TRUE);
    }

    m_wndWebPane = new CWebPane(this);
    if (!m_wndWebPane->Create(this, 160, 80, AFX_IDW_PANE_BAR)) return -1;
    m_wndWebPane->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    addDockWidget(Qt::LeftDockWidgetArea, m_wndWebPane);
    m_wndWebPane->ShowPane(FALSE);
    if (auto* tree = qobject_cast<CTreeMenuWebLink*>(m_wndWebPane->Tree()))
        tree->m_tabOut = [this] {
            QMdiSubWindow* child = m_mdiArea->activeSubWindow();
            if (!child && !m_mdiArea->subWindowList().isEmpty()) child = m_mdiArea->subWindowList().first();
            if (m_openSessions < 1 || !child) return false;
            (child->widget() ? child->widget() : child)->setFocus();
            return true;
        };
    InstallLinkOpener();

    theApp.m_autosizeFont = 1;

    // A 10-unit fixed-pitch Courier for lists, and an italic copy of it. The line height below is
    // the regular font's height plus its external leading.
    LOGFONT list{};
    list.lfHeight = 10;
    list.lfCharSet = DEFAULT_CHARSET;
    list.lfPitchAndFamily = FIXED_PITCH;
    SetFaceName(&list, "Courier");
    g_listFont = new CFont;
    g_listFont->CreateFontIndirect(&list, this);
    list.lfItalic = 1;
    g_listFontItalic = new CFont;
    g_listFontItalic->CreateFontIndirect(&list, this);
    TEXTMETRIC tm = GetTextMetrics(*g_listFont, this);
    g_listLineHeight = tm.tmHeight + tm.tmExternalLeading;

    setAcceptDrops(true);
    InitKeyboardTables();

    RegisterCommands();
    // Each accelerator becomes a frame action whose shortcut works anywhere in this window.
    for (const AcceleratorEntry& accelerator : LoadAcceleratorResource(IDR_MAINFRAME)) {
        QAction* action = m_router->CreateAction(accelerator.id, QString(), this);
        action->setShortcut(QKeySequence(QString::fromLatin1(accelerator.keys)));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    // Started with a 250 ms interval. The file/host buttons are always refreshed, the macro and
    // host buttons only while their bars are shown, and then the status panes.
    m_router->StartIdleUpdates(
        kIdleUpdateMs,
        [this] {
            QList<QAction*> actions = m_wndToolBar->ButtonActions();
            if (m_wndMacroBar && m_wndMacroBar->isVisibleTo(this)) actions += m_wndMacroBar->ButtonActions();
            if (m_wndHostBar->isVisibleTo(this)) actions += m_wndHostBar->ButtonActions();
            return actions;
        },
        [this] { UpdatePanes(); });
    return 0;
}

// Menu resources are flat lists in which Popup and EndPopup nest. The stack holds the menus still
// open. Example: Popup File, Item Open, EndPopup gives a File menu holding Open.
void CMainFrame::BuildMenuBar() {
    m_menuHost = new QToolBar(QStringLiteral("Tov Menu"), this);
    m_menuHost->setObjectName(QStringLiteral("MenuBar%1").arg(kMenuBarId));
    m_menuHost->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    m_menuHost->setFloatable(false);
    for (UINT menuId : {IDR_MAINFRAME, IDR_SESSIONTYPE}) {
        const std::vector<MenuEntry>& entries = LoadMenuResource(menuId);
        // Returns without adding the menu host. OnCreate then sees fewer than two bars and fails.
        if (entries.empty()) return;
        auto* bar = new QMenuBar(m_menuHost);
        bar->setNativeMenuBar(false);
        std::vector<QMenu*> stack;
        for (const MenuEntry& entry : entries) {
            switch (entry.kind) {
            case MenuEntry::Popup: {
                // A popup at the top level goes onto the bar. A nested one goes into the menu that
                // is open.
                QMenu* menu = stack.empty() ? bar->addMenu(QString::fromLatin1(entry.text))
                                            : stack.back()->addMenu(QString::fromLatin1(entry.text));
                m_router->AttachMenu(menu);
                stack.push_back(menu);
                break;
            }
            case MenuEntry::EndPopup:
                if (!stack.empty()) stack.pop_back();
                break;
            case MenuEntry::Separator:
                if (!stack.empty()) stack.back()->addSeparator();
                break;
            case MenuEntry::Item:
                // Items and separators outside any popup are dropped.
                if (!stack.empty()) {
                    QAction* action =
                        m_router->CreateAction(entry.id, QString::fromLatin1(entry.text), stack.back());
                    if (const char* prompt = LoadResourceString(entry.id))
                        action->setStatusTip(QString::fromLatin1(prompt).section(QLatin1Char('\n'), 0, 0));
                    stack.back()->addAction(action);
                    // A menu holding the link manager rebuilds its link entries each time it
                    // opens.
                    if (entry.id == ID_WEB_LINK_MANAGER) {
                        QMenu* menu = stack.back();
                        m_webLinksMenus.push_back(menu);
                        connect(menu, &QMenu::aboutToShow, this, [this, menu] { RebuildWebLinksMenu(menu); });
                    }
                }
                break;
            }
        }
        m_menuBars[menuId] = bar;
        // Each bar sits in the menu host as its own action, so ShowMenu can switch bars by
        // toggling visibility.
        m_menuBarActions[menuId] = m_menuHost->addWidget(bar);
    }
    addToolBar(Qt::TopToolBarArea, m_menuHost);
    addToolBarBreak(Qt::TopToolBarArea);
    ShowMenu(IDR_MAINFRAME);
    // The Window menu ends with the list of the open session windows, as it stands when it opens.
    for (QAction* action : m_router->ActionsFor(ID_WINDOW_CASCADE))
        if (auto* menu = qobject_cast<QMenu*>(action->parent())) {
            m_windowMenu = menu;
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateWindowList);
        }
}

QString WindowListEntryText(int number, const QString& title) {
    // The first nine take their digit as access key; a "&" of the title is shown, not taken.
    QString text = title;
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Example: 3 and "A&B" give "&3 A&&B". Number 12 gets no access key and reads "12 A&&B".
    return (number <= 9 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number)) + text;
}

void CMainFrame::UpdateWindowList() {
    if (!m_windowMenu) return;
    // The entries added the last time the menu opened are removed before the list is rebuilt.
    for (QAction* action : m_windowListActions) {
        m_windowMenu->removeAction(action);
        delete action;
    }
    m_windowListActions.clear();
    // Numbered from 1 in creation order. With no session window, neither a separator nor entries
    // are added.
    const QList<QMdiSubWindow*> windows = m_mdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    m_windowListActions.push_back(m_windowMenu->addSeparator());
    QMdiSubWindow* active = m_mdiArea->activeSubWindow();
    int number = 0;
    for (QMdiSubWindow* child : windows) {
        QAction* action = m_windowMenu->addAction(WindowListEntryText(++number, child->windowTitle()));
        action->setCheckable(true);
        action->setChecked(child == active);
        // A window closed before the entry is chosen leaves a null pointer, and the entry then
        // does nothing.
        QPointer<QMdiSubWindow> target(child);
        connect(action, &QAction::triggered, this, [this, target] {
            if (!target) return;
            if (target->isMinimized()) target->showNormal();
            m_mdiArea->setActiveSubWindow(target);
            FocusActiveTermView();
        });
        m_windowListActions.push_back(action);
    }
}

void CMainFrame::AddMenuImages() {
    for (UINT toolbar : {IDR_TOOLBAR_FILEHOST, IDR_TOOLBAR_MACRO, IDR_TOOLBAR_HOST, IDR_TOOLBAR_MENUIMAGES})
        for (UINT command : LoadToolbarResource(toolbar)) {
            // Zero entries of a toolbar layout carry no command and get no icon.
            if (command == 0) continue;
            QIcon icon = menu_icon(command);
            for (QAction* action : m_router->ActionsFor(command))
                action->setIcon(icon);
        }
}

QMenu* CMainFrame::createPopupMenu() {
    // The framework's own menu would toggle every bar and dock past the commands' rules, the menu bar
    // itself included.
    const std::vector<MenuEntry>& entries = LoadMenuResource(m_activeMenu);
    auto view = std::find_if(entries.begin(), entries.end(), [](const MenuEntry& entry) {
        return entry.kind == MenuEntry::Popup &&
               QString::fromLatin1(entry.text).remove(QLatin1Char('&')) == QLatin1String("View");
    });
    if (view == entries.end()) return nullptr;
    auto* menu = new QMenu(this);
    // Only items and separators directly under View are copied, up to the first EndPopup.
    for (auto it = std::next(view); it != entries.end() && it->kind != MenuEntry::EndPopup; ++it) {
        if (it->kind == MenuEntry::Separator)
            menu->addSeparator();
        else if (it->kind == MenuEntry::Item)
            menu->addAction(m_router->CreateAction(it->id, QString::fromLatin1(it->text), menu));
    }
    m_router->AttachMenu(menu);
    return menu;
}

QMenuBar* CMainFrame::MenuBarFor(UINT menuId) const {
    auto it = m_menuBars.find(menuId);
    return it == m_menuBars.end() ? nullptr : it->second;
}

void CMainFrame::ShowMenu(UINT menuId) {
    // Does nothing when that menu is already shown.
    if (m_activeMenu == menuId) return;
    for (auto& [id, action] : m_menuBarActions)
        action->setVisible(id == menuId);
    m_activeMenu = menuId;
}

void CMainFrame::OnChildActivated(QMdiSubWindow* child) {
    ShowMenu(child ? IDR_SESSIONTYPE : IDR_MAINFRAME);
    UpdateTitle();
    UpdatePanes();
}

void CMainFrame::UpdateTitle() {
    QString title = QString::fromLatin1(LoadResourceString(IDR_MAINFRAME));
    QMdiSubWindow* child = m_mdiArea ? m_mdiArea->activeSubWindow() : nullptr;
    // The title is the program's name, plus " - " and the active window's title when it has one.
    if (child && !child->windowTitle().isEmpty()) title += QStringLiteral(" - ") + child->windowTitle();
    if (windowTitle() != title) setWindowTitle(title);
}

void CMainFrame::RegisterCommands() {
    OnCommand(ID_APP_EXIT, [this] { close(); });
    OnCommand(ID_VIEW_STATUS_BAR, [this] { m_wndStatusBar->setVisible(!m_wndStatusBar->isVisibleTo(this)); });
    OnUpdateCommandUI(ID_VIEW_STATUS_BAR,
                      [this](CCmdUI* ui) { ui->SetCheck(m_wndStatusBar->isVisibleTo(this)); });
    OnCommand(ID_TOGGLE_TOOLBAR, [this] { OnToggleToolBar(); });
    OnUpdateCommandUI(ID_TOGGLE_TOOLBAR,
                      [this](CCmdUI* ui) { ui->SetCheck(m_wndToolBar->isVisibleTo(this)); });
    OnCommand(ID_TOGGLE_MACROBAR, [this] { OnToggleMacroBar(); });
    OnUpdateCommandUI(ID_TOGGLE_MACROBAR, [this](CCmdUI* ui) {
        ui->SetCheck(m_macroBarWanted);
        // Enabled only while a session is open and the macro bar was created.
        ui->Enable(m_openSessions > 0 && m_wndMacroBar);
    });
    OnCommand(ID_TEXT_LABELS, [this] { OnToggleTextLabels(); });
    OnUpdateCommandUI(ID_TEXT_LABELS, [this](CCmdUI* ui) { ui->SetCheck(m_wndToolBar->m_textLabels); });
    OnCommand(ID_LARGE_ICONS, [this] { OnToggleLargeIcons(); });
    OnUpdateCommandUI(ID_LARGE_ICONS, [this](CCmdUI* ui) { ui->SetCheck(m_wndToolBar->m_largeIcons); });
    OnCommand(ID_TOGGLE_AUTOSIZE_FONT, [] { theApp.m_autosizeFont = !theApp.m_autosizeFont; });
    OnUpdateCommandUI(ID_TOGGLE_AUTOSIZE_FONT, [](CCmdUI* ui) { ui->SetCheck(theApp.m_autosizeFont); });
    OnCommand(ID_TOGGLE_MOVE_TO_TOP, [] { theApp.m_moveToTopOnReceive = !theApp.m_moveToTopOnReceive; });
    OnUpdateCommandUI(ID_TOGGLE_MOVE_TO_TOP, [](CCmdUI* ui) { ui->SetCheck(theApp.m_moveToTopOnReceive); });
    // Copy is posted, not run, so it is routed like any other copy command.
    OnCommand(ID_COPY_SHORTCUT, [this] { m_router->PostCommand(ID_EDIT_COPY); });
    OnCommand(ID_HELP_FINDER, [] {
        if (!WinHelp(QStringLiteral("contents")))
            AfxMessageBox(QStringLiteral("Unable to open the help page."), MB_ICONSTOP);
    });
    // Close: the active session window, with the same teardown as its close box.
    OnCommand(ID_FILE_CLOSE, [this] {
        if (QMdiSubWindow* child = m_mdiArea->activeSubWindow()) child->close();
    });
    OnUpdateCommandUI(ID_FILE_CLOSE,
                      [this](CCmdUI* ui) { ui->Enable(m_mdiArea->activeSubWindow() != nullptr); });
    OnCommand(ID_WINDOW_CASCADE, [this] { m_mdiArea->cascadeSubWindows(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { m_mdiArea->tileSubWindows(); });
    OnCommand(ID_WINDOW_ARRANGE, [this] { OnArrangeIcons(); });
    OnCommand(ID_MAP_KEYBOARD_T27, [this] { OnMapKeyboard(KEYMAP_T27, TT_TD830); });
    OnCommand(ID_MAP_KEYBOARD_3270, [this] { OnMapKeyboard(KEYMAP_IBM3270, TT_IBM3270); });
    OnCommand(ID_MAP_KEYBOARD_5250, [this] { OnMapKeyboard(KEYMAP_IBM5250, TT_IBM5250); });
    for (UINT id : {ID_MAP_KEYBOARD_T27, ID_MAP_KEYBOARD_3270, ID_MAP_KEYBOARD_5250})
        OnUpdateCommandUI(id, [this](CCmdUI* ui) { OnUpdateMapKeyboard(ui); });
    OnCommand(ID_MACRO_MANAGER, [this] { OnMacroManager(); });
    OnUpdateCommandUI(ID_MACRO_MANAGER, [this](CCmdUI* ui) { OnUpdateMacroManager(ui); });
    OnCommand(ID_TOGGLE_WEB_LINKS, [this] { OnToggleWebLinks(); });
    OnUpdateCommandUI(ID_TOGGLE_WEB_LINKS, [this](CCmdUI* ui) { OnUpdateWebLinks(ui); });
    OnCommand(ID_WEB_LINK_MANAGER, [this] { OnWebLinkManager(); });
    OnUpdateCommandUI(ID_WEB_LINK_MANAGER, [this](CCmdUI* ui) { OnUpdateWebLinkManager(ui); });
    OnCommandRange(ID_WEBLINK_FIRST, ID_WEBLINK_LAST, [this](UINT id) { OnWebLinkCommand(id); });
    OnCommand(ID_STOP_RECORDING, [this] { OnStopRecording(); });
    OnUpdateCommandUI(ID_STOP_RECORDING, [this](CCmdUI* ui) { OnUpdateRecordingCommands(ui); });
    OnCommand(ID_PAUSE_RECORDING, [this] { OnPauseRecording(); });
    OnUpdateCommandUI(ID_PAUSE_RECORDING, [this](CCmdUI* ui) { OnUpdateRecordingCommands(ui); });
    for (UINT empty : {ID_CUSTOMIZE_TOOLBARS, ID_EMPTY_COMMAND_32908, ID_EMPTY_COMMAND_32935})
        OnCommand(empty, [] {});

    OnUpdateCommandUI(ID_INDICATOR_TERMTYPE, [this](CCmdUI* ui) { OnUpdatePaneTermType(ui); });
    OnUpdateCommandUI(ID_INDICATOR_COL, [this](CCmdUI* ui) { OnUpdatePaneCol(ui); });
    OnUpdateCommandUI(ID_INDICATOR_ROW, [this](CCmdUI* ui) { OnUpdatePaneRow(ui); });
    OnUpdateCommandUI(ID_INDICATOR_PAGE, [this](CCmdUI* ui) { OnUpdatePanePage(ui); });
    OnUpdateCommandUI(ID_INDICATOR_FORMS, [this](CCmdUI* ui) { OnUpdatePaneForms(ui); });
    OnUpdateCommandUI(ID_INDICATOR_RECEIVE, [this](CCmdUI* ui) { OnUpdatePaneReceive(ui); });
    OnUpdateCommandUI(ID_INDICATOR_INSERT, [this](CCmdUI* ui) { OnUpdatePaneInsert(ui); });
    OnUpdateCommandUI(ID_INDICATOR_SCRIPT, [this](CCmdUI* ui) { OnUpdatePaneScript(ui); });
}

void CMainFrame::OnUpdatePaneTermType(CCmdUI* ui) {
    CVardaView* view = GetActiveTermView();
    ui->SetText(view ? PaneTermTypeWord(GetTermType(view->m_slot)) : QString());
}

void CMainFrame::OnUpdatePaneCol(CCmdUI* ui) {
    // The status column counts from 0 and is shown from 1. Without a view, the pane shows a single
    // space.
    ui->SetText(GetActiveTermView() ? QStringLiteral("Col ") + FormatPaneNumber(theApp.m_statusCol + 1)
                                    : QStringLiteral(" "));
}

void CMainFrame::OnUpdatePaneRow(CCmdUI* ui) {
    ui->SetText(GetActiveTermView() ? QStringLiteral("Row ") + FormatPaneNumber(theApp.m_statusRow + 1)
                                    : QStringLiteral(" "));
}

void CMainFrame::OnUpdatePanePage(CCmdUI* ui) {
    ui->SetText(GetActiveTermView() ? QStringLiteral("Pg %1").arg(theApp.m_statusPage) : QString());
}

void CMainFrame::OnUpdatePaneForms(CCmdUI* ui) {
    CVardaView* view = started_view();
    // The pane is 8 blanks when not in forms mode or with no started session.
    ui->SetText(view && IsFormsMode(view->m_slot) ? QStringLiteral("Forms") : QString(8, QLatin1Char(' ')));
}

void CMainFrame::OnUpdatePaneReceive(CCmdUI* ui) {
    CVardaView* view = started_view();
    if (!view)
        ui->SetText(QString(8, QLatin1Char(' ')));
    else
        ui->SetText(GetReceiveMode(view->m_slot) ? QStringLiteral("Recv ") : QStringLiteral("Local "));
}

void CMainFrame::OnUpdatePaneInsert(CCmdUI* ui) {
    CVardaView* view = started_view();
    if (!view)
        ui->SetText(QString(6, QLatin1Char(' ')));
    else
        ui->SetText(GetInsertMode(view->m_slot) ? QStringLiteral("Ins") : QStringLiteral("Ovr"));
}

void CMainFrame::OnUpdatePaneScript(CCmdUI* ui) {
    // The script pane is always 23 blanks.
    ui->SetText(QString(23, QLatin1Char(' ')));
}

void CMainFrame::UpdatePanes() {
    if (!m_wndStatusBar) return;
    // Starts at pane 1. A state that was explicitly disabled blanks the pane, a text sets it, and
    // with neither the pane keeps its text.
    for (int i = 1; i < m_wndStatusBar->GetCount(); ++i) {
        CCmdUI ui = m_router->QueryState(m_wndStatusBar->GetItemID(i));
        if (ui.m_enabled.has_value() && !*ui.m_enabled)
            m_wndStatusBar->SetPaneText(i, QString());
        else if (ui.m_text)
            m_wndStatusBar->SetPaneText(i, *ui.m_text);
    }
}

void CMainFrame::RunIdleUpdate() {
    m_router->RunIdleUpdate();
}

void CMainFrame::OnToggleToolBar() {
    m_wndToolBar->setVisible(!m_wndToolBar->isVisibleTo(this));
}

void CMainFrame::OnToggleMacroBar() {
    if (!m_wndMacroBar) return;
    // The wish outlives the bar's visibility. UpdateMacroToolbar uses it to show the bar again
    // when sessions reopen.
    m_macroBarWanted = !m_wndMacroBar->isVisibleTo(this);
    m_wndMacroBar->setVisible(m_macroBarWanted != 0);
}

void CMainFrame::OnToggleTextLabels() {
    // The next state is taken from the file/host bar and applied to all three bars, so they stay
    // alike.
    BOOL labels = m_wndToolBar->m_textLabels ? FALSE : TRUE;
    m_wndToolBar->SetTextLabels(labels);
    if (m_wndMacroBar) m_wndMacroBar->SetTextLabels(labels);
    m_wndHostBar->SetTextLabels(labels);
}

void CMainFrame::OnToggleLargeIcons() {
    BOOL large = m_wndToolBar->m_largeIcons ? FALSE : TRUE;
    m_wndToolBar->SetLargeIcons(large);
    if (m_wndMacroBar) m_wndMacroBar->SetLargeIcons(large);
    m_wndHostBar->SetLargeIcons(large);
}

void CMainFrame::OnMapKeyboard(int keyMapIndex, int termType) {
    CDlgKeyMap dialog(this);
    dialog.m_keyMapIndex = keyMapIndex;
    dialog.m_termType = termType;
    dialog.m_macroFunctionName = [](const std::string& name) { return theApp.GetMacroFunctionName(name); };
    // A changed map refreshes the key-description window while it is open.
    dialog.m_onMapChanged = [] {
        if (g_pKeyDescWnd) g_pKeyDescWnd->UpdateText();
    };
    dialog.DoModal();
}

void CMainFrame::OnUpdateMapKeyboard(CCmdUI* ui) {
    ui->Enable(!g_disableKeyMapConfig);
}

void CMainFrame::OnMacroManager() {
    if (!theApp.m_pMacro) return;
    // The dialog starts on the first macro and may change this number.
    m_currentMacro = 0;
    CDlgMacros dialog(theApp.m_pMacro, &m_currentMacro, &theApp.m_macroRecording, this);
    dialog.DoModal();
    FocusActiveTermView();
}

void CMainFrame::OnUpdateMacroManager(CCmdUI* ui) {
    ui->Enable(theApp.m_pMacro && !g_disableMacroMgr && !theApp.m_macroRecording);
}

void CMainFrame::OnStopRecording() {
    // Recording ends even when there is no macro store.
    theApp.m_macroRecording = 0;
    if (!theApp.m_pMacro) return;
    AfxMessageBox(QString::fromLatin1(FinishMacroRecording(*theApp.m_pMacro, m_currentMacro).c_str()));
    // Opens on the macro just recorded.
    CDlgMacros dialog(theApp.m_pMacro, &m_currentMacro, &theApp.m_macroRecording, this);
    dialog.DoModal();
    FocusActiveTermView();
}

void CMainFrame::OnPauseRecording() {
    if (theApp.m_pMacro) theApp.m_pMacro->m_recordingPaused = !theApp.m_pMacro->m_recordingPaused;
}

void CMainFrame::OnUpdateRecordingCommands(CCmdUI* ui) {
    ui->Enable(theApp.m_macroRecording != 0);
}

void CMainFrame::OnArrangeIcons() {
    // Minimised session windows line up along the bottom edge of the area.
    int x = 0;
    // Minimised windows are placed left to right on the bottom edge. Example: two 160-pixel-wide
    // icons go to x 0 and x 160.
    for (QMdiSubWindow* child : m_mdiArea->subWindowList()) {
        if (!child->isMinimized()) continue;
        QSize size = child->size();
        child->move(x, m_mdiArea->viewport()->height() - size.height());
        x += size.width();
    }
}

void CMainFrame::OnToggleWebLinks() {
    m_wndWebPane->ShowPane(m_wndWebPane->IsPaneShown() ? FALSE : TRUE);
}

void CMainFrame::OnUpdateWebLinks(CCmdUI* ui) {
    ui->SetCheck(m_wndWebPane->IsPaneShown() ? 1 : 0);
    ui->Enable(!m_wndWebPane->m_disabled);
}

void CMainFrame::OnWebLinkManager() {
    CDlgWebLinkMgr dialog(this);
    dialog.m_workRoot = m_userLinks;
    // Nothing changes unless the dialog ends with OK and reports a modification.
    if (dialog.DoModal() == IDOK && dialog.m_modified) {
        // The pane's nodes go first. RefillWebPane then adds the global links and the new user
        // links.
        m_wndWebPane->m_root.DeleteChildren();
        m_userLinks = dialog.m_workRoot;
        RefillWebPane();
        // Saved at once, in one replacement of the section: the edit survives a crash before the close.
        SettingsSaveScope save;
        SaveWebLinkSettings(&m_globalLinks, &m_userLinks, m_wndWebPane->IsPaneShown());
        EndSaveTellingUser(save);
    }
}

void CMainFrame::OnUpdateWebLinkManager(CCmdUI* ui) {
    ui->Enable(m_userLinks.m_disableConfig == 0);
}

void CMainFrame::OnWebLinkCommand(UINT id) {
    m_wndWebPane->m_root.OpenLinkByCommand(id);
}

void CMainFrame::RebuildWebLinksMenu(QMenu* menu) {
    CQtLinkMenu links(menu, m_router);
    m_wndWebPane->m_root.RebuildMenu(&links);
}

void CMainFrame::RefillWebPane() {
    m_wndWebPane->AddLinks(m_globalLinks);
    m_wndWebPane->AddLinks(m_userLinks);
    m_wndWebPane->RefreshTree();
    m_wndWebPane->Tree()->ExpandAll();
    // No menu keeps a popup of the nodes that went.
    for (QMenu* menu : m_webLinksMenus)
        RebuildWebLinksMenu(menu);
}

void CMainFrame::UpdateMacroToolbar(bool sessionsOpen) {
    // The host bar follows the sessions. The macro bar shows only if wanted, and hides whenever no
    // session is open.
    m_wndHostBar->setVisible(sessionsOpen);
    if (!m_wndMacroBar) return;
    if (sessionsOpen) {
        if (m_macroBarWanted) {
            DockMacroBar();
            m_wndMacroBar->show();
        }
    } else {
        m_wndMacroBar->hide();
    }
}

void CMainFrame::DockMacroBar() {
    if (!m_wndMacroBar) return;
    m_wndMacroBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_wndMacroBar->setWindowTitle(QStringLiteral("Macro Toolbar"));
    // Beside the File/Host toolbar, on its line.
    Qt::ToolBarArea area = toolBarArea(m_wndToolBar);
    if (area == Qt::NoToolBarArea) area = Qt::TopToolBarArea;
    // On a row of its own: beside the File/Host toolbar its buttons would not fit the window.
    bool hidden = m_wndMacroBar->isHidden();
    removeToolBar(m_wndMacroBar);
    addToolBar(area, m_wndMacroBar);
    insertToolBarBreak(m_wndMacroBar);
    m_wndMacroBar->setVisible(!hidden);
    // g_showTextLabels wins over the bars' current labels, and all three bars are brought in line.
    if (g_showTextLabels != m_wndToolBar->m_textLabels) {
        m_wndToolBar->SetTextLabels(g_showTextLabels);
        m_wndMacroBar->SetTextLabels(g_showTextLabels);
        m_wndHostBar->SetTextLabels(g_showTextLabels);
    }
}

int CMainFrame::RestoreSettings(int showCmd) {
    LOGFONT requested{};
    LoadFontSettings(&requested);
    SetFontsFromLogfont(requested, &theApp.m_logFont, &theApp.m_pScreenFont, &theApp.m_logFontSpecial,
                        &theApp.m_pSpecialFont, &theApp.m_specialFaceDiffers);
    theApp.m_fontGeneration += 1;

    LoadColorSettings(theApp);
    LoadColorSchemes(theApp);
    LoadSettings(theApp);
    LoadTranslateFile(g_translateFile);
    LoadToolBarSettings();

    // Read before the bars are set, so a later DockMacroBar or UpdateMacroToolbar uses the saved
    // wish.
    m_macroBarWanted = g_toolBarMacVisible;
    m_wndToolBar->SetLargeIcons(g_useLargeIcons ? TRUE : FALSE);
    m_wndToolBar->SetTextLabels(g_showTextLabels ? TRUE : FALSE);
    m_wndHostBar->SetLargeIcons(g_useLargeIcons ? TRUE : FALSE);
    m_wndHostBar->SetTextLabels(g_showTextLabels ? TRUE : FALSE);
    if (m_wndMacroBar) {
        m_wndMacroBar->SetLargeIcons(g_useLargeIcons ? TRUE : FALSE);
        m_wndMacroBar->SetTextLabels(g_showTextLabels ? TRUE : FALSE);
    }
    m_wndToolBar->setVisible(g_toolBarVisible != 0);

    // Kept as they are unless loading changes them: a hidden pane that is disabled.
    int visible = 0, disabled = 1;
    LoadWebLinkSettings(&m_globalLinks, &m_userLinks, &visible, &disabled);
    m_wndWebPane->m_disabled = disabled ? TRUE : FALSE;
    m_wndWebPane->ShowPane(visible ? TRUE : FALSE);
    RefillWebPane();

    // Start-up's temporary memory goes back to the system.
    malloc_trim(0);

    DockMacroBar();

    WINDOWPLACEMENT placement{};
    if (LoadWindowPos(&placement)) {
        // A window saved minimised comes back normal or maximised.
        placement.showCmd = RestorableShowState(placement);
        // A show state other than normal from the caller wins over the saved one, and the state
        // used is returned.
        if (showCmd != SW_SHOWNORMAL) placement.showCmd = static_cast<UINT>(showCmd);
        SetWindowPlacement(this, placement);
        showCmd = static_cast<int>(placement.showCmd);
    } else {
        ShowWindow(this, showCmd);
    }
    m_settingsRestored = true;
    return showCmd;
}

void CMainFrame::SaveBarState() {
    g_useLargeIcons = m_wndToolBar->m_largeIcons;
    g_showTextLabels = m_wndToolBar->m_textLabels;
    // Stored as 0x10000000 or 0. RestoreSettings reads any non-zero value as shown.
    g_toolBarVisible = m_wndToolBar->isVisibleTo(this) ? 0x10000000 : 0;
    g_toolBarMacVisible = m_macroBarWanted;
    SaveToolBarSettings();
}

void CMainFrame::WriteFrameSettings() {
    SaveBarState();

    WINDOWPLACEMENT placement = GetWindowPlacement(this);
    // Minimised from a maximised state still counts as maximised.
    bool maximised = isMaximized() || (isMinimized() && (placement.flags & WPF_RESTORETOMAXIMIZED));
    placement.showCmd = RestorableShowState(placement);
    // The flags are replaced, keeping only the restore-to-maximised mark.
    placement.flags = maximised ? WPF_RESTORETOMAXIMIZED : 0;
    SaveWindowPos(placement);

    SaveFontSettings(theApp.m_logFont);
    SaveColorSettings(theApp);
    SaveSettings(theApp);
    SaveWebLinkSettings(&m_globalLinks, &m_userLinks, m_wndWebPane->IsPaneShown());
}

bool CMainFrame::SaveSettingsAsked() {
    // Before RestoreSettings the frame holds its defaults, not the user's settings; its close saves anyway.
    if (!m_settingsRestored || m_closing || m_closed) return false;
    SettingsSaveScope save;
    WriteFrameSettings();
    if (theApp.m_pRecentFileList) theApp.m_pRecentFileList->WriteList();
    EndSaveWithoutUser(save);
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Once a close has finished, any further close is accepted at once.
    if (m_closed) {
        event->accept();
        return;
    }
    // Asked again from within its own close (an end that came meanwhile): that close goes on.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    // From here on a start waits for this copy's end instead of handing it a request it will not act on.
    if (WindowClassServer* server = theApp.ClassServer()) server->StopTakingRequests();
    // A menu still open (a window manager's close while it shows) would stay over the frame while a save
    // waits for another copy.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        // A popup that stays after close() ends the loop, so it cannot spin.
        if (popup == QApplication::activePopupWidget()) break;
    }
    // BeginCloseSaves opens this stretch of saving, and EndCloseSaves ends it when the close is
    // given up.
    theApp.BeginCloseSaves();
    {
        // One save, one replacement of the profile: a profile lock that another copy keeps delays the close
        // once, and a crash leaves the old settings or the new ones. At the end of the desktop session no
        // box may hold up the logout: the log says that the save failed, standard error when the log did not
        // take the line.
        SettingsSaveScope save;
        WriteFrameSettings();
        if (theApp.EndRequested())
            EndSaveWithoutUser(save);
        else
            EndSaveTellingUser(save);
    }

    // If a session window refuses to close, the frame stays. Requests are taken again, the close
    // saves end, and the event is ignored.
    m_mdiArea->closeAllSubWindows();
    m_closing = false;
    if (!m_mdiArea->subWindowList().isEmpty()) {
        if (WindowClassServer* server = theApp.ClassServer()) server->TakeRequests();
        theApp.EndCloseSaves();
        event->ignore();
        return;
    }
    // Set last, so only a close that emptied the area is final.
    m_closed = true;
    event->accept();
}

void CMainFrame::ShowSettingsWait(bool waiting) {
    if (!m_wndStatusBar) return;
    if (waiting)
        m_wndStatusBar->showMessage(QString::fromLatin1(kSettingsWaitText));
    else
        m_wndStatusBar->clearMessage();
    // Also what a menu that closed just before left on the screen.
    if (isVisible()) repaint();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags that carry links or files are accepted.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Dropped files are taken and ignored.
    event->acceptProposedAction();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // For macro-play buttons, the tooltip is the macro's own text, and returning true keeps the
    // default tooltip from showing.
    if (event->type() == QEvent::ToolTip && m_wndMacroBar) {
        if (auto* button = qobject_cast<QToolButton*>(watched)) {
            UINT id = CommandIdOf(button->defaultAction());
            if (id >= ID_PLAY_MACRO_FIRST && id <= ID_PLAY_MACRO_LAST) {
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), MacroToolTipText(id),
                                   button);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

UINT CMainFrame::SetTimer(UINT id, UINT intervalMs) {
    return m_timers->SetTimer(id, intervalMs);
}

BOOL CMainFrame::KillTimer(UINT id) {
    return m_timers->KillTimer(id);
}

bool CMainFrame::IsTimerActive(UINT id) const {
    return m_timers->IsActive(id);
}

void CMainFrame::OnTimer(UINT id) {
    switch (id) {
    case IDT_SPLASH:
        // The splash timer fires once: it closes the splash dialog if one is shown, then stops
        // itself.
        if (theApp.m_dlgSplash) theApp.m_dlgSplash->done(QDialog::Accepted);
        KillTimer(IDT_SPLASH);
        break;
    case IDT_WAIT_WINDOW:
        // Deleting a null pointer does nothing, so a fire after the window has gone is harmless.
        delete g_pWaitingWnd;
        g_pWaitingWnd = nullptr;
        KillTimer(IDT_WAIT_WINDOW);
        break;
    default: break;
    }
}
