// The application's own commands: the recent-file list, the key-mapping listings and the authoring
// tool's commands that do nothing.
#include "app_commands.h"

#include "key_desc_wnd.h"
#include "key_maps.h"
#include "resources.h"
#include "term_funcs.h"
#include "vardaapp.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The name always ends up at index 0 and the list keeps its length. A name already present is
// taken out of its place, so "c" leaves d to i where they were. A new name pushes the last entry
// off the end, as "new" drops "i". Because the length never changes, an empty list stays empty.
TEST(RecentFileList, NamesMoveToTheTop) {
    const Names full = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
    struct Case {
        Names before;
        std::string name;
        Names after;
    } const cases[] = {
        {full, "c", {"c", "a", "b", "d", "e", "f", "g", "h", "i"}},
        {full, "new", {"new", "a", "b", "c", "d", "e", "f", "g", "h"}},
        {full, "a", full},
        {full, "i", {"i", "a", "b", "c", "d", "e", "f", "g", "h"}},
        {full, "C", {"C", "a", "b", "c", "d", "e", "f", "g", "h"}}, // compared exactly
        {full, "Connection x!y", full},
        {{"a", "", ""}, "b", {"b", "a", ""}},
        {{}, "a", {}},
    };
    for (const Case& c : cases) {
        // The case is const, so the list is copied before AddToRecentList changes it in place.
        Names names = c.before;
        AddToRecentList(&names, c.name);
        EXPECT_EQ(names, c.after) << c.name;
    }
}

// theApp is global state, so this test builds its own nine-entry list and resets it at the end.
// The third slot reads "" because re-adding h1 only moves it back to the top.
TEST(RecentFileList, TheApplicationKeepsItsList) {
    theApp.m_pRecentFileList = std::make_unique<CRecentFileList>(9);
    theApp.AddToRecentFileList("Connection h1");
    theApp.AddToRecentFileList("Connection h2");
    theApp.AddToRecentFileList("Connection h1");
    EXPECT_EQ(theApp.m_pRecentFileList->m_arrNames[0], "Connection h1");
    EXPECT_EQ(theApp.m_pRecentFileList->m_arrNames[1], "Connection h2");
    EXPECT_EQ(theApp.m_pRecentFileList->m_arrNames[2], "");
    theApp.m_pRecentFileList.reset();
    // With the list pointer null, the call is expected to return quietly; the test passes as long
    // as nothing faults.
    theApp.AddToRecentFileList("Connection h3"); // no list: nothing to do
}

TEST(KeyDescWindow, PlacedAgainstTheRightEdge) {
    // In both areas the window sits flush with the right edge (x = width - window width) and 8
    // pixels from the top, and its height is a quarter of the area's. The width is not one fixed
    // fraction: 640 of 1920, but 380 of 1024.
    EXPECT_EQ(KeyDescWindowRect(QRect(0, 0, 1920, 1080)), QRect(1280, 8, 640, 270));
    EXPECT_EQ(KeyDescWindowRect(QRect(0, 0, 1024, 768)), QRect(644, 8, 380, 192));
    EXPECT_EQ(KeyMappingsTitle(KEYMAP_T27), "Unisys T27 Key Mappings");
    EXPECT_EQ(KeyMappingsTitle(KEYMAP_IBM5250), "IBM 5250 Key Mappings");
    EXPECT_EQ(KeyMappingsTitle(3), "");
}

class KeyMappingCommands : public ::testing::Test {
  protected:
    // The name tables are cleared and every key map is reloaded from its defaults, so each test's
    // listing is the default one, whatever an earlier test changed.
    void SetUp() override {
        g_funcNames.clear();
        g_keyNames.clear();
        InitKeyboardTables();
        for (int index = 0; index < KEYMAP_COUNT; ++index) {
            g_keyMaps[index].clear();
            LoadDefaultKeyMap(index);
        }
    }
    void TearDown() override {
        // The delete must null the global pointer by itself. When no window was opened, the delete
        // is a no-op and the pointer is already null.
        delete g_pKeyDescWnd;
        ASSERT_EQ(g_pKeyDescWnd, nullptr);
    }
    static std::string Shown() {
        return g_pKeyDescWnd && g_pKeyDescWnd->m_pEdit ? g_pKeyDescWnd->m_pEdit->toPlainText().toStdString()
                                                       : "<no edit>";
    }
    // The listing may carry '\r' characters, while the edit's plain text is compared with bare
    // '\n', so those characters are dropped first.
    static std::string Listing(int index) {
        std::string listing;
        BuildKeyMapListing(index, &listing);
        std::string lines;
        for (char c : listing)
            if (c != '\r') lines += c;
        return lines;
    }
};

TEST_F(KeyMappingCommands, FirstCommandOpensTheWindow) {
    ASSERT_TRUE(theApp.ExecuteCommand(ID_KEY_MAPPINGS_T27));
    ASSERT_NE(g_pKeyDescWnd, nullptr);
    // The show only takes effect once the event loop runs, so the window is checked for visibility
    // after processEvents.
    QApplication::processEvents();
    EXPECT_TRUE(g_pKeyDescWnd->isVisible());
    EXPECT_EQ(g_pKeyDescWnd->windowTitle(), "Unisys T27 Key Mappings");
    // The rectangle is the whole window's: its title bar is on the screen, 8 pixels from the top.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(g_pKeyDescWnd->frameGeometry(), KeyDescWindowRect(area));
    EXPECT_TRUE(area.contains(g_pKeyDescWnd->frameGeometry()));
    EXPECT_EQ(Shown().substr(0, 42), "F8\tToggle Forms Mode\nF9\tSpecify\nF10\tLocal ");
    EXPECT_EQ(Shown(), Listing(KEYMAP_T27));
    EXPECT_TRUE(g_pKeyDescWnd->m_pEdit->isReadOnly());
}

TEST_F(KeyMappingCommands, AnotherFamilyReusesTheWindow) {
    ASSERT_TRUE(theApp.ExecuteCommand(ID_KEY_MAPPINGS_T27));
    QApplication::processEvents();
    // A QPointer goes null if the window is deleted, so comparing it afterwards proves the same
    // object was reused, not rebuilt.
    QPointer<CWndKeyDesc> first = g_pKeyDescWnd;
    // Minimizing first checks that the second command also restores the window, as well as
    // changing its family and text.
    g_pKeyDescWnd->showMinimized();
    ASSERT_TRUE(theApp.ExecuteCommand(ID_KEY_MAPPINGS_3270));
    QApplication::processEvents();
    EXPECT_EQ(g_pKeyDescWnd, first.data());
    EXPECT_FALSE(g_pKeyDescWnd->isMinimized());
    EXPECT_EQ(g_pKeyDescWnd->windowTitle(), "IBM 3270 Key Mappings");
    EXPECT_EQ(g_pKeyDescWnd->m_keyMapIndex, KEYMAP_IBM3270);
    EXPECT_NE(Shown().find("\tPF1\n"), std::string::npos) << Shown();
    EXPECT_EQ(Shown().find("Toggle Forms Mode"), std::string::npos);
}

TEST_F(KeyMappingCommands, ClosingForgetsTheWindow) {
    ASSERT_TRUE(theApp.ExecuteCommand(ID_KEY_MAPPINGS_5250));
    QApplication::processEvents();
    QPointer<CWndKeyDesc> window = g_pKeyDescWnd;
    window->close();
    // The global is cleared as soon as the window closes, but the object itself is deleted later.
    // Only once DeferredDelete events are sent does the QPointer turn null.
    EXPECT_EQ(g_pKeyDescWnd, nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    ASSERT_TRUE(theApp.ExecuteCommand(ID_KEY_MAPPINGS_5250));
    EXPECT_NE(g_pKeyDescWnd, nullptr);
    EXPECT_EQ(g_pKeyDescWnd->windowTitle(), "IBM 5250 Key Mappings");
}

TEST(AuthoringCommands, DisabledOrIgnored) {
    // UpdateCommand returning true means the id was handled. m_enabled must then hold an explicit
    // false, not be left unset.
    for (UINT id : {32772u, 32788u, 32886u, ID_FILE_OPEN}) {
        CCmdUI ui(id);
        ASSERT_TRUE(theApp.UpdateCommand(&ui)) << id;
        EXPECT_EQ(ui.m_enabled, std::optional<bool>(false)) << id;
    }
    // These ids are handled (true) and do nothing; 40010 is not handled, which shows the ignored
    // ids do not form an open-ended range.
    for (UINT id : {32780u, 32946u, 40000u, 40009u, 40025u})
        EXPECT_TRUE(theApp.ExecuteCommand(id)) << id;
    EXPECT_FALSE(theApp.ExecuteCommand(40010u));
}

} // namespace
