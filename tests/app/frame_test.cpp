// The main frame: status panes, menu switch, toolbars, commands, timers, fonts, and what closing saves.
#include "shell_fixture.h"

#include "dlg_key_map.h"
#include "engine.h"
#include "gui_fontdialog.h"
#include "hires_toolbar.h"
#include "key_desc_wnd.h"
#include "macro.h"
#include "resources.h"
#include "term_view.h"
#include "trq_status_bar.h"
#include "wnd_waiting.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontInfo>
#include <QMimeData>
#include <QUrl>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

// Every test in this fixture starts the shell through the base class's SetUp first and then
// Start(), so Frame() points at a live main frame; a failed start stops the test before its body
// runs.
struct FrameTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(Start());
    }

    // A session window holding a view on a slot.
    CVardaView* OpenSession(int slot, const QString& title = QStringLiteral("Session")) {
        auto* view = new CVardaView;
        view->m_slot = slot;
        QMdiSubWindow* child = Frame()->MdiArea()->addSubWindow(view);
        child->setWindowTitle(title);
        child->show();
        Frame()->MdiArea()->setActiveSubWindow(child);
        QApplication::processEvents();
        return view;
    }

    // Runs the idle update first because pane texts are only refreshed there; reading the bar
    // without it would return whatever the previous update left.
    QString Pane(UINT id) {
        Frame()->RunIdleUpdate();
        CTRQStatusBar* bar = Frame()->m_wndStatusBar;
        return bar->GetPaneText(bar->CommandToIndex(id));
    }

    bool Enabled(UINT id) { return Frame()->Router()->IsEnabled(id); }
};

// Values under 100 are padded on the left to two characters, so 7 gives " 7" and 0 gives " 0",
// while 100 keeps all three digits and is not cut.
TEST(PaneNumbers, TwoCharactersBelowAHundred) {
    const std::pair<int, const char*> cases[] = {{1, " 1"},  {7, " 7"}, {10, "10"},  {12, "12"},
                                                 {99, "99"}, {0, " 0"}, {100, "100"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(FormatPaneNumber(n), QString::fromLatin1(text)) << n;
}

// With no session, some panes are empty while others are filled with spaces of a fixed width: 8
// for forms and receive, 6 for insert, 23 for script. Pane 0 holds the message text.
TEST_F(FrameTest, PanesWithoutASession) {
    EXPECT_EQ(Pane(ID_INDICATOR_TERMTYPE), QString());
    EXPECT_EQ(Pane(ID_INDICATOR_COL), QStringLiteral(" "));
    EXPECT_EQ(Pane(ID_INDICATOR_ROW), QStringLiteral(" "));
    EXPECT_EQ(Pane(ID_INDICATOR_PAGE), QString());
    EXPECT_EQ(Pane(ID_INDICATOR_FORMS), QString(8, QLatin1Char(' ')));
    EXPECT_EQ(Pane(ID_INDICATOR_RECEIVE), QString(8, QLatin1Char(' ')));
    EXPECT_EQ(Pane(ID_INDICATOR_INSERT), QString(6, QLatin1Char(' ')));
    EXPECT_EQ(Pane(ID_INDICATOR_SCRIPT), QString(23, QLatin1Char(' ')));
    EXPECT_EQ(Frame()->m_wndStatusBar->GetPaneText(0), QStringLiteral("Ready"));
}

TEST_F(FrameTest, PanesOfTheActiveSession) {
    ASSERT_NE(g_stationTable, nullptr);
    CVardaView* view = OpenSession(1);
    // The status row and column are zero-based and shown plus one. Row 0 shows as "Row " followed
    // by " 1", and column 9 shows as "Col 10". The page number is shown without padding.
    theApp.m_statusRow = 0;
    theApp.m_statusCol = 9;
    theApp.m_statusPage = 3;
    EXPECT_EQ(Pane(ID_INDICATOR_ROW), QStringLiteral("Row  1"));
    EXPECT_EQ(Pane(ID_INDICATOR_COL), QStringLiteral("Col 10"));
    EXPECT_EQ(Pane(ID_INDICATOR_PAGE), QStringLiteral("Pg 3"));

    // TT_END shows "none". A type of zero and TT_ANY both leave the pane empty.
    const std::pair<BYTE, const char*> types[] = {
        {TT_IBM3270, "3270"}, {TT_IBM5250, "5250"}, {TT_TD830, "T27"}, {TT_END, "none"}, {0, ""},
        {TT_ANY, ""}};
    for (const auto& [type, word] : types) {
        g_stationTable[1].termType = type;
        EXPECT_EQ(Pane(ID_INDICATOR_TERMTYPE), QString::fromLatin1(word)) << int(type);
    }

    // Before the session is started the mode panes stay blank; then they read the station.
    EXPECT_EQ(Pane(ID_INDICATOR_RECEIVE), QString(8, QLatin1Char(' ')));
    // Once m_connected is set, the receive pane reads the station's determinedPage: 0 gives "Local
    // " and 1 gives "Recv ". The forms pane stays at eight spaces.
    view->m_connected = 1;
    g_stationTable[1].determinedPage = 0;
    EXPECT_EQ(Pane(ID_INDICATOR_RECEIVE), QStringLiteral("Local "));
    EXPECT_EQ(Pane(ID_INDICATOR_INSERT), QStringLiteral("Ovr"));
    EXPECT_EQ(Pane(ID_INDICATOR_FORMS), QString(8, QLatin1Char(' ')));
    g_stationTable[1].determinedPage = 1;
    EXPECT_EQ(Pane(ID_INDICATOR_RECEIVE), QStringLiteral("Recv "));
}

TEST_F(FrameTest, PanesAreAsWideAsTheirSizingText) {
    CTRQStatusBar* bar = Frame()->m_wndStatusBar;
    // The bar has nine panes, and pane 0 is the message pane. The order of the ids below is pinned
    // exactly.
    ASSERT_EQ(bar->GetCount(), 9);
    std::vector<UINT> ids;
    for (int i = 0; i < bar->GetCount(); ++i)
        ids.push_back(bar->GetItemID(i));
    EXPECT_EQ(ids, (std::vector<UINT>{0, 211, 205, 204, 203, 207, 209, 206, 212}));
    QFontMetrics fm(bar->font());
    // Pane 0 is skipped because it has no sizing string. Each other pane must be at least as wide
    // as its resource string's advance and less than 20 pixels wider.
    for (int i = 1; i < bar->GetCount(); ++i) {
        const int textWidth = fm.horizontalAdvance(QString::fromLatin1(LoadResourceString(ids[i])));
        EXPECT_GE(bar->GetPaneMinimumWidth(i), textWidth) << ids[i];
        EXPECT_LT(bar->GetPaneMinimumWidth(i), textWidth + 20) << ids[i];
    }
    EXPECT_GT(bar->GetPaneMinimumWidth(8), bar->GetPaneMinimumWidth(1)) << "the script pane is the widest";
}

// The frame uses IDR_MAINFRAME while no child is open and IDR_SESSIONTYPE while a session child is
// active. The frame title gets " - " plus the child's title.
TEST_F(FrameTest, MenuFollowsTheActiveSessionWindow) {
    EXPECT_EQ(Frame()->ActiveMenuId(), IDR_MAINFRAME);
    OpenSession(2, QStringLiteral("host1"));
    EXPECT_EQ(Frame()->ActiveMenuId(), IDR_SESSIONTYPE);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Terminal Emulator - host1"));
    QStringList titles;
    for (QAction* a : Frame()->MenuBarFor(IDR_SESSIONTYPE)->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Options", "&Macros", "&View", "Web &Links", "&Window",
                                   "&Help"}));
    // Closing every child must bring back both the bare menu and the bare title.
    Frame()->MdiArea()->closeAllSubWindows();
    QApplication::processEvents();
    EXPECT_EQ(Frame()->ActiveMenuId(), IDR_MAINFRAME);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Terminal Emulator"));
}

TEST_F(FrameTest, EntriesWithoutTheirWorkAreDisabled) {
    for (UINT id :
         {ID_APP_ABOUT, ID_APP_EXIT, ID_VIEW_STATUS_BAR, ID_TOGGLE_TOOLBAR, ID_LARGE_ICONS, ID_TEXT_LABELS,
          ID_TOGGLE_SPLASH, ID_HELP_FINDER, ID_MACRO_MANAGER, ID_FILE_NEW, ID_KEY_MAPPINGS_T27,
          ID_MAP_KEYBOARD_T27, ID_MAP_KEYBOARD_3270, ID_MAP_KEYBOARD_5250, ID_CONFIGURE, ID_MISC_OPTIONS})
        EXPECT_TRUE(Enabled(id)) << id;
    // These commands stay disabled while no session is open.
    for (UINT id : {ID_FILE_OPEN, ID_STOP_RECORDING, ID_EDIT_COPY, ID_FILE_PRINT, ID_TOGGLE_MACROBAR, 32896u})
        EXPECT_FALSE(Enabled(id)) << id;
    // Setting the open-session count alone is enough to enable the Macro toolbar toggle; no child
    // window is needed.
    Frame()->m_openSessions = 1;
    EXPECT_TRUE(Enabled(ID_TOGGLE_MACROBAR)) << "with a session open the Macro toolbar can be switched";
}

TEST_F(FrameTest, ToolbarsCarryTheirButtonsAndLabels) {
    CHiResToolBar* macro = Frame()->m_wndMacroBar;
    ASSERT_TRUE(macro);
    QStringList labels;
    for (QAction* a : macro->ButtonActions())
        labels << a->text();
    // The macro bar has three fixed buttons followed by twelve numbered macro buttons.
    EXPECT_EQ(labels, (QStringList{"Manage", "Stop", "Pause", "1", "2", "3", "4", "5", "6", "7", "8", "9",
                                   "10", "11", "12"}));
    labels.clear();
    for (QAction* a : Frame()->m_wndToolBar->ButtonActions())
        labels << a->text();
    EXPECT_EQ(labels, (QStringList{"New", "Copy", "Paste", "Print", "Configure", "Key Mappings", "About"}));
    EXPECT_FALSE(macro->isVisibleTo(Frame())) << "hidden until a session opens";
    // The label is the text between the first newline and the next one. A prompt with no newline
    // becomes its own label, and null gives an empty string.
    EXPECT_EQ(CHiResToolBar::LabelFromPrompt("Open a new connection\nNew"), QStringLiteral("New"));
    EXPECT_EQ(CHiResToolBar::LabelFromPrompt("Only a prompt"), QStringLiteral("Only a prompt"));
    EXPECT_EQ(CHiResToolBar::LabelFromPrompt("Prompt\nTip\n"), QStringLiteral("Tip"));
    EXPECT_EQ(CHiResToolBar::LabelFromPrompt(nullptr), QString());
}

// Fixing text labels off first makes the button size depend only on icon size. Large icons give
// 24-pixel icons in 32x31 buttons, and small icons give 16-pixel icons in 24x23 buttons.
TEST_F(FrameTest, LargeAndSmallImagesSwitchBack) {
    CHiResToolBar* bar = Frame()->m_wndToolBar;
    bar->SetTextLabels(FALSE);
    bar->SetLargeIcons(TRUE);
    const QSize large = bar->ButtonSize();
    EXPECT_EQ(large, QSize(32, 31));
    EXPECT_EQ(bar->iconSize(), QSize(24, 24));
    // One dispatch of ID_LARGE_ICONS switches both the main bar and the macro bar.
    Frame()->Router()->Dispatch(ID_LARGE_ICONS);
    EXPECT_EQ(bar->m_largeIcons, 0);
    EXPECT_EQ(Frame()->m_wndMacroBar->m_largeIcons, 0);
    EXPECT_EQ(bar->ButtonSize(), QSize(24, 23));
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
    // The small image list holds one 16x16 image for each of the seven buttons of the main bar.
    EXPECT_EQ(bar->m_imageLists[CHiResToolBar::SmallNormal].size(), 7u);
    EXPECT_EQ(bar->m_imageLists[CHiResToolBar::SmallNormal][0].size(), QSize(16, 16));
    Frame()->Router()->Dispatch(ID_LARGE_ICONS);
    EXPECT_EQ(bar->ButtonSize(), large);
    // Labels widen the buttons to the widest label and add its height.
    Frame()->Router()->Dispatch(ID_TEXT_LABELS);
    EXPECT_EQ(bar->m_textLabels, 1);
    // With labels on and large icons, the width is the larger of 32 and the widest label, and the
    // height is 31 plus the label height.
    EXPECT_EQ(bar->ButtonSize(), QSize(std::max(32, bar->m_labelWidth), 31 + bar->m_labelHeight));
    EXPECT_GT(bar->m_labelHeight, 0);
}

// SaveBarState copies the bars' current state into the globals the profile is written from. It is
// called again after each change because the globals do not follow the bars on their own.
TEST_F(FrameTest, BarStateGoesToItsHomes) {
    Frame()->m_wndToolBar->SetLargeIcons(FALSE);
    Frame()->m_wndToolBar->SetTextLabels(TRUE);
    Frame()->Router()->Dispatch(ID_TOGGLE_TOOLBAR);
    Frame()->m_macroBarWanted = 0;
    Frame()->SaveBarState();
    EXPECT_EQ(g_useLargeIcons, 0);
    EXPECT_EQ(g_showTextLabels, 1);
    EXPECT_EQ(g_toolBarVisible, 0);
    EXPECT_EQ(g_toolBarMacVisible, 0);
    Frame()->Router()->Dispatch(ID_TOGGLE_TOOLBAR);
    Frame()->SaveBarState();
    // When the toolbar is visible, the stored value is the raw style bit 0x10000000 rather than 1.
    EXPECT_EQ(g_toolBarVisible, 0x10000000) << "the visible style bit, as stored";
}

TEST_F(FrameTest, MacroToolbarFollowsTheSessions) {
    // Passing true shows the macro bar only if m_macroBarWanted is set. Passing false hides it
    // whatever the wish.
    Frame()->UpdateMacroToolbar(true);
    EXPECT_TRUE(Frame()->m_wndMacroBar->isVisibleTo(Frame()));
    Frame()->m_openSessions = 1;
    // The toggle command clears m_macroBarWanted as well as hiding the bar, so a later
    // UpdateMacroToolbar(true) keeps it hidden.
    Frame()->Router()->Dispatch(ID_TOGGLE_MACROBAR);
    EXPECT_EQ(Frame()->m_macroBarWanted, 0);
    EXPECT_FALSE(Frame()->m_wndMacroBar->isVisibleTo(Frame()));
    Frame()->UpdateMacroToolbar(true);
    EXPECT_FALSE(Frame()->m_wndMacroBar->isVisibleTo(Frame())) << "not wanted, not shown";
    Frame()->m_macroBarWanted = 1;
    Frame()->UpdateMacroToolbar(true);
    EXPECT_TRUE(Frame()->m_wndMacroBar->isVisibleTo(Frame()));
    Frame()->UpdateMacroToolbar(false);
    EXPECT_FALSE(Frame()->m_wndMacroBar->isVisibleTo(Frame()));
}

TEST_F(FrameTest, WaitingWindowGoesAtItsTimer) {
    // A QPointer turns null when the window is deleted, which lets the test wait for the timer
    // handler to destroy it.
    QPointer<CWndWaiting> waiting = new CWndWaiting;
    g_pWaitingWnd = waiting;
    // SetTimer returns the id it was given. When the timer fires, the handler deletes the waiting
    // window, clears the global, and kills the timer so it does not fire again.
    EXPECT_EQ(Frame()->SetTimer(IDT_WAIT_WINDOW, 20), IDT_WAIT_WINDOW);
    EXPECT_TRUE(WaitUntil([&] { return waiting.isNull(); }));
    EXPECT_EQ(g_pWaitingWnd, nullptr);
    EXPECT_FALSE(Frame()->IsTimerActive(IDT_WAIT_WINDOW));
}

TEST_F(FrameTest, MapKeyboardCommandsOpenTheDialogOfTheirFamily) {
    struct_macro_record* logon = theApp.m_pMacro->CreateMacro("User Macro 02");
    logon->number = 2;
    logon->description = "Logon";
    // Function names take the form "name - description". The description is left blank both when
    // no macro has that name and when its description is "(empty)".
    EXPECT_EQ(theApp.GetMacroFunctionName("User Macro 02"), "User Macro 02 - Logon");
    EXPECT_EQ(theApp.GetMacroFunctionName("User Macro 05"), "User Macro 05 - ") << "no such macro";
    struct_macro_record* empty = theApp.m_pMacro->CreateMacro("User Macro 03");
    empty->number = 3;
    empty->description = "(empty)";
    EXPECT_EQ(theApp.GetMacroFunctionName("User Macro 03"), "User Macro 03 - ");

    // The key listing window is opened before the dialogs so the test can check that it updates
    // after a mapping is made.
    theApp.ShowKeyMappings(KEYMAP_IBM3270);
    ASSERT_TRUE(WaitUntil([] { return g_pKeyDescWnd && g_pKeyDescWnd->m_pEdit; }));
    const struct {
        UINT id;
        int keyMapIndex, termType;
    } commands[] = {{ID_MAP_KEYBOARD_T27, KEYMAP_T27, TT_TD830},
                    {ID_MAP_KEYBOARD_3270, KEYMAP_IBM3270, TT_IBM3270},
                    {ID_MAP_KEYBOARD_5250, KEYMAP_IBM5250, TT_IBM5250}};
    for (const auto& c : commands) {
        ASSERT_TRUE(Enabled(c.id));
        bool seen = false;
        // The single-shot is queued before Dispatch so that it runs inside the modal dialog's own
        // event loop. The flag proves that a dialog of that family actually opened.
        QTimer::singleShot(0, Frame(), [&] {
            auto* dialog = qobject_cast<CDlgKeyMap*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            seen = true;
            EXPECT_EQ(dialog->m_keyMapIndex, c.keyMapIndex);
            EXPECT_EQ(dialog->m_termType, c.termType);
            auto* functions = qobject_cast<QComboBox*>(dialog->Control(CDlgKeyMap::IDC_FUNCTION_LIST));
            EXPECT_GE(functions->findText("User Macro 02 - Logon"), 0);
            // Only the 3270 pass maps a key. Backspace is mapped to Cursor Left, and the checks
            // below show the mapping lands only in the 3270 map.
            if (c.keyMapIndex == KEYMAP_IBM3270) {
                auto* keys = qobject_cast<QComboBox*>(dialog->Control(CDlgKeyMap::IDC_KEY_LIST));
                keys->setCurrentIndex(keys->findText("Backspace"));
                functions->setCurrentIndex(functions->findText("Cursor Left"));
                qobject_cast<QPushButton*>(dialog->Control(CDlgKeyMap::IDC_MAP_THIS_KEY))->click();
            }
            qobject_cast<QPushButton*>(dialog->Control(IDOK))->click();
        });
        Frame()->Router()->Dispatch(c.id);
        EXPECT_TRUE(seen) << c.id;
    }
    // The change is stored under virtual key 0x08, and the 5250 map gets no entry for that key.
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM3270].at(0x08), TF_LEFT);
    EXPECT_EQ(g_keyMaps[KEYMAP_IBM5250].count(0x08), 0u);
    const QString listing = g_pKeyDescWnd->m_pEdit->toPlainText();
    EXPECT_TRUE(listing.startsWith("F1\tPF1\nShift+F1\tPF13\n")) << listing.toStdString();
    EXPECT_TRUE(listing.contains("Backspace\tCursor Left\n")) << "the open listing follows the dialog";
    // The 3270 map is reset to its defaults so later tests see the stock bindings.
    g_keyMaps[KEYMAP_IBM3270].clear();
    LoadDefaultKeyMap(KEYMAP_IBM3270);
}

// The profile is read at start, so the app is stopped and started again after each change of the
// setting.
TEST_F(ShellTest, MapKeyboardCommandsDisabledByTheSetting) {
    SetProfile("Settings", "DisableKeyMapConfig", "1");
    ASSERT_TRUE(Start());
    for (UINT id : {ID_MAP_KEYBOARD_T27, ID_MAP_KEYBOARD_3270, ID_MAP_KEYBOARD_5250})
        EXPECT_FALSE(Frame()->Router()->IsEnabled(id)) << id;
    Stop();
    SetProfile("Settings", "DisableKeyMapConfig", "0");
    ASSERT_TRUE(Start());
    for (UINT id : {ID_MAP_KEYBOARD_T27, ID_MAP_KEYBOARD_3270, ID_MAP_KEYBOARD_5250})
        EXPECT_TRUE(Frame()->Router()->IsEnabled(id)) << id;
}

TEST_F(FrameTest, ScreenFontChangesReachTheActiveView) {
    CVardaView* view = OpenSession(1);
    // The accepted font must move the generation counter by exactly four, and a cancelled dialog
    // must leave it unchanged.
    const int generation = theApp.m_fontGeneration;
    LOGFONT chosen{};
    chosen.lfHeight = 22;
    chosen.lfPitchAndFamily = FIXED_PITCH;
    SetFaceName(&chosen, "Liberation Mono");
    // The hook stands in for the font dialog. It receives the current font, and it accepts or
    // cancels by its return value.
    SetChooseFontHook([&](LOGFONT* font) {
        EXPECT_STREQ(font->lfFaceName, "Courier") << "the dialog opens on the current font";
        *font = chosen;
        return true;
    });
    Frame()->Router()->Dispatch(ID_CHOOSE_FONT);
    EXPECT_EQ(theApp.m_fontGeneration, generation + 4);
    EXPECT_TRUE(theApp.m_logFont == chosen);
    EXPECT_TRUE(view->m_logFont == chosen);
    ASSERT_TRUE(view->m_pScreenFont && view->m_pSpecialFont);
    // The special font keeps the Courier face. m_specialFaceDiffers records that it no longer
    // matches the screen face.
    EXPECT_STREQ(view->m_logFontSpecial.lfFaceName, "Courier");
    EXPECT_NE(view->m_specialFaceDiffers, 0);

    SetChooseFontHook([](LOGFONT*) { return false; });
    Frame()->Router()->Dispatch(ID_CHOOSE_FONT);
    EXPECT_EQ(theApp.m_fontGeneration, generation + 4) << "cancelled: nothing changes";
    SetChooseFontHook(nullptr);
}

// A maximised window that was minimised comes back maximised through WPF_RESTORETOMAXIMIZED.
// Without that flag it comes back normal. Show states that are not minimised pass through
// unchanged.
TEST_F(FrameTest, ShowStateOfAMinimisedClose) {
    // Closing while minimised stores the state the window comes back in, never minimised.
    WINDOWPLACEMENT wp{};
    wp.showCmd = SW_SHOWMINIMIZED;
    wp.flags = 0;
    EXPECT_EQ(RestorableShowState(wp), static_cast<UINT>(SW_SHOWNORMAL));
    wp.flags = WPF_RESTORETOMAXIMIZED;
    EXPECT_EQ(RestorableShowState(wp), static_cast<UINT>(SW_SHOWMAXIMIZED));
    wp.showCmd = SW_SHOWMAXIMIZED;
    EXPECT_EQ(RestorableShowState(wp), static_cast<UINT>(SW_SHOWMAXIMIZED));
    wp.showCmd = SW_SHOWNORMAL;
    wp.flags = 0;
    EXPECT_EQ(RestorableShowState(wp), static_cast<UINT>(SW_SHOWNORMAL));
}

TEST_F(ShellTest, ToolbarStateSavedAndRestored) {
    ASSERT_TRUE(Start());
    // Large icons are on by default. A single dispatch of each command flips it, and closing as
    // the user writes the result to the ToolBars section.
    EXPECT_EQ(Frame()->m_wndToolBar->m_largeIcons, 1);
    Frame()->Router()->Dispatch(ID_LARGE_ICONS);
    Frame()->Router()->Dispatch(ID_TEXT_LABELS);
    Frame()->Router()->Dispatch(ID_TOGGLE_TOOLBAR);
    Frame()->m_macroBarWanted = 0;
    CloseAsUser();
    EXPECT_EQ(ProfileValue("ToolBars", "ToolBarVisible"), "0");
    EXPECT_EQ(ProfileValue("ToolBars", "ToolBarMacVisible"), "0");
    EXPECT_EQ(ProfileValue("ToolBars", "UseLargeIcons"), "0");
    EXPECT_EQ(ProfileValue("ToolBars", "ShowTextLabels"), "0");

    // A restart reads the saved values back into both bars and restores the Macro toolbar's wish.
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->m_wndToolBar->m_largeIcons, 0);
    EXPECT_EQ(Frame()->m_wndMacroBar->m_largeIcons, 0);
    EXPECT_EQ(Frame()->m_wndToolBar->m_textLabels, 0);
    EXPECT_EQ(Frame()->m_wndMacroBar->m_textLabels, 0);
    EXPECT_FALSE(Frame()->m_wndToolBar->isVisibleTo(Frame()));
    EXPECT_EQ(Frame()->m_macroBarWanted, 0);
    Frame()->Router()->Dispatch(ID_TOGGLE_TOOLBAR);
    CloseAsUser();
    // 268435456 is 0x10000000 written in decimal, which is the visible bit as stored.
    EXPECT_EQ(ProfileValue("ToolBars", "ToolBarVisible"), "268435456");
}

// The substitute face is used only for drawing. The font string and face name go back to the
// profile byte for byte.
TEST_F(ShellTest, StoredFontRoundTripsWhateverFaceDraws) {
    // A face this machine lacks is drawn with an installed fixed-pitch family, and saved as the user chose
    // it.
    SetProfile("Settings", "Font", "18,0,700,1,0,1,");
    SetProfile("Settings", "FontName", "Missing Face Mono");
    ASSERT_TRUE(Start());
    EXPECT_STREQ(theApp.m_logFont.lfFaceName, "Missing Face Mono");
    ASSERT_TRUE(theApp.m_pScreenFont && theApp.m_pScreenFont->IsCreated());
    EXPECT_TRUE(QFontInfo(theApp.m_pScreenFont->Font()).fixedPitch());
    CloseAsUser();
    EXPECT_EQ(ProfileValue("Settings", "Font"), "18,0,700,1,0,1,");
    EXPECT_EQ(ProfileValue("Settings", "FontName"), "Missing Face Mono");
}

TEST_F(ShellTest, MaximisedCloseAndRestart) {
    ASSERT_TRUE(Start());
    Frame()->showNormal();
    Frame()->setGeometry(50, 60, 700, 500);
    Frame()->showMaximized();
    ASSERT_TRUE(Frame()->isMaximized());
    CloseAsUser();
    // The fields are flags, show state, two unused positions, then the normal rectangle as left,
    // top, right, bottom. Here right is 50+700=750 and bottom is 60+500=560, stored with flags and
    // show state 2,3 for a restore to maximised.
    EXPECT_EQ(ProfileValue("Settings", "WindowPos"), "2,3,-1,-1,-1,-1,50,60,750,560");

    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->isMaximized());
    // The normal geometry is applied before maximising, so un-maximising returns to 700x500 at
    // 50,60.
    EXPECT_EQ(Frame()->normalGeometry(), QRect(50, 60, 700, 500)) << "the size comes back first";
}

TEST_F(ShellTest, MinimisedCloseStartsAsBefore) {
    // Closing while minimised does not make the next start minimised.
    ASSERT_TRUE(Start());
    Frame()->showNormal();
    Frame()->setGeometry(30, 40, 640, 480);
    Frame()->showMinimized();
    CloseAsUser();
    // A minimised close stores show state 1 instead of minimised. The rectangle is 30,40 to
    // 30+640=670 and 40+480=520.
    EXPECT_EQ(ProfileValue("Settings", "WindowPos"), "0,1,-1,-1,-1,-1,30,40,670,520");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame()->isMinimized());
    EXPECT_EQ(Frame()->geometry(), QRect(30, 40, 640, 480));

    // Minimised from maximised comes back maximised.
    Frame()->showMaximized();
    Frame()->showMinimized();
    CloseAsUser();
    // Only the flags and show state are checked here; the rectangle depends on the normal geometry
    // the window had before maximising.
    EXPECT_EQ(ProfileValue("Settings", "WindowPos").substr(0, 4), "2,3,");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Frame()->isMaximized());
    EXPECT_FALSE(Frame()->isMinimized());
}

TEST_F(ShellTest, SavedMinimisedStateOfAnOlderProfileStartsNormal) {
    // A stored show state of 2 is not obeyed at start. The rectangle 10,20 to 610,420 comes back
    // as a 600x400 window.
    SetProfile("Settings", "WindowPos", "0,2,-1,-1,-1,-1,10,20,610,420");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Frame()->isMinimized());
    EXPECT_EQ(Frame()->geometry(), QRect(10, 20, 600, 400));
    Stop();
    // The "/b" argument still starts the frame minimised, separately from the saved show state.
    ASSERT_TRUE(Start({"/b"}));
    EXPECT_TRUE(Frame()->isMinimized()) << "the switch still starts minimised";
}

// Both the drag enter and the drop are accepted, so the file is taken from the source, but no
// session window is opened for it.
TEST_F(FrameTest, DroppedFilesAreTakenAndIgnored) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("dropped.tov")))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Frame(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(Frame()->MdiArea()->subWindowList().isEmpty());
}

TEST_F(FrameTest, RightClickOnTheBarsOffersOnlyTheViewMenu) {
    // A right-click on an empty part of the toolbar row, as the frame hears it; the open menu, or null.
    auto rightClick = [this]() -> QMenu* {
        CHiResToolBar* bar = Frame()->m_wndToolBar;
        QPoint at(bar->width() - 3, bar->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    // Separators are written as "-", and disabled entries get " (off)" so their enabled state is
    // checked along with their text.
    auto entries = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("-")
                                       : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
        return texts;
    };
    const QStringList view{"&Status Bar",          "-", "&File/Host Toolbar",
                           "&Macro Toolbar (off)", "-", "&Large Icons",
                           "&Text Labels",         "-", "Display Splash Screen"};

    QMenu* menu = rightClick();
    ASSERT_TRUE(menu) << "the View menu's entries";
    EXPECT_EQ(entries(menu), view) << "no session: the Macro toolbar cannot be switched on";
    // The menu is closed and events are pumped before the next right-click, so activePopupWidget
    // cannot return the stale menu.
    menu->close();
    QApplication::processEvents();

    // With a session open the same rules as the View menu's: the Macro toolbar can be switched.
    OpenSession(2);
    // The open-session count is set by hand, since the toggle's enabled state is judged from it
    // and not from the child window.
    Frame()->m_openSessions = 1;
    menu = rightClick();
    ASSERT_TRUE(menu);
    QStringList withSession = view;
    withSession[3] = "&Macro Toolbar";
    withSession[8] = "Display &Splash Screen";
    EXPECT_EQ(entries(menu), withSession);
    // Its entries carry the commands themselves.
    for (QAction* a : menu->actions())
        if (a->text() == "&File/Host Toolbar") a->trigger();
    menu->close();
    QApplication::processEvents();
    EXPECT_FALSE(Frame()->m_wndToolBar->isVisibleTo(Frame()));
    for (QMenuBar* bar : {Frame()->MenuBarFor(IDR_MAINFRAME), Frame()->MenuBarFor(IDR_SESSIONTYPE)})
        EXPECT_TRUE(bar->parentWidget()->isVisibleTo(Frame())) << "the menu bar stays";
}

// With no saved position, the frame's outer top-left is placed at the top-left of the primary
// screen's available area, and the whole frame lies inside that area.
TEST_F(ShellTest, FirstStartOpensWithTheTitleBarOnTheScreen) {
    ASSERT_TRUE(Start());
    QApplication::processEvents();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Frame()->frameGeometry().topLeft(), area.topLeft()) << "no saved position";
    EXPECT_TRUE(area.contains(Frame()->frameGeometry()));
}

} // namespace

namespace {

// DisableConnectDialog takes New Connection away, from the command and from its toolbar button alike.
TEST_F(ShellTest, NewConnectionFollowsDisableConnectDialog) {
    // The order 0, 1, 0 checks both directions, and also that a restart after disabling enables
    // the command again.
    for (const char* value : {"0", "1", "0"}) {
        SCOPED_TRACE(std::string("DisableConnectDialog=") + value);
        SetProfile("Settings", "DisableConnectDialog", value);
        ASSERT_TRUE(Start());
        const bool enabled = std::strcmp(value, "0") == 0;
        Frame()->RunIdleUpdate();
        EXPECT_EQ(Frame()->Router()->IsEnabled(ID_FILE_NEW), enabled);
        // The button's action is found at the same index as its command, because ButtonActions and
        // ButtonCommands are parallel lists.
        const std::vector<UINT>& commands = Frame()->m_wndToolBar->ButtonCommands();
        const auto at = std::find(commands.begin(), commands.end(), UINT(ID_FILE_NEW));
        ASSERT_NE(at, commands.end()) << "New Connection is on the toolbar";
        EXPECT_EQ(Frame()->m_wndToolBar->ButtonActions().at(int(at - commands.begin()))->isEnabled(),
                  enabled);
        Stop();
    }
}

} // namespace
