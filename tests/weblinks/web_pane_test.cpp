// The web-links pane: collapsing and restoring, the frame's layout, opening links from the pane's tree, and
// the main frame's menu, commands, loading and saving.
#include "shell_fixture.h"
#include "weblinks_fixture.h"

#include "dlg_weblink_mgr.h"
#include "full_disk.h"
#include "resource.h"
#include "web_pane.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// A pane created at 160 by 80 and docked on the left of an 800 by 600 main window with an empty
// central widget. The collapse cases expect exactly 160 by 80 to be saved and restored.
struct PaneInWindow : ::testing::Test {
    void SetUp() override {
        window.resize(800, 600);
        pane = new CWebPane(&window);
        ASSERT_TRUE(pane->Create(&window, 160, 80, AFX_IDW_PANE_BAR));
        window.setCentralWidget(new QWidget);
        window.addDockWidget(Qt::LeftDockWidgetArea, pane);
        window.show();
        // Lets the dock layout settle and the window appear before any case reads widths or
        // visibility.
        QApplication::processEvents();
    }
    QMainWindow window;
    CWebPane* pane = nullptr;
};

// ShowPane returns the value it was given, so hiding gives FALSE. A hide sets m_vertSize to width
// 0 and keeps the 160 by 80 it had in m_savedVertSize. The second hide must not overwrite that
// saved size with the zero width, or the next show would open the pane at nothing.
TEST_F(PaneInWindow, CollapsesAndComesBackAtItsSize) {
    EXPECT_TRUE(pane->IsPaneShown());
    EXPECT_FALSE(pane->ShowPane(FALSE));
    EXPECT_FALSE(pane->IsPaneShown());
    EXPECT_FALSE(pane->isVisible());
    EXPECT_EQ(pane->m_vertSize.width(), 0);
    EXPECT_EQ(pane->m_savedVertSize, QSize(160, 80));
    pane->ShowPane(FALSE);
    EXPECT_EQ(pane->m_savedVertSize, QSize(160, 80)) << "hiding twice keeps the size from before the first";
    EXPECT_EQ(window.dockWidgetArea(pane), Qt::LeftDockWidgetArea) << "a hidden pane keeps its place";

    // Showing puts the saved width back into m_vertSize. The widget's real width is only required
    // to be within 2 pixels of 160, because the dock lays it out.
    EXPECT_TRUE(pane->ShowPane(TRUE));
    QApplication::processEvents();
    EXPECT_TRUE(pane->IsPaneShown());
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->m_vertSize.width(), 160);
    EXPECT_NEAR(pane->width(), 160, 2);

    // A width the user gives the pane is the one it comes back at.
    window.resizeDocks({pane}, {230}, Qt::Horizontal);
    QApplication::processEvents();
    // The width after resizeDocks must exceed 200, well past the created 160. The hide and show
    // that follow must then restore this user width exactly, not the size the pane was created
    // with.
    int userWidth = pane->width();
    EXPECT_GT(userWidth, 200);
    pane->ShowPane(FALSE);
    pane->ShowPane(TRUE);
    QApplication::processEvents();
    EXPECT_EQ(pane->width(), userWidth);
}

// m_disabled blocks only the showing half of ShowPane. The call still returns its argument, TRUE,
// but the pane stays hidden. Setting the flag on an already shown pane leaves the pane shown.
TEST_F(PaneInWindow, DisabledPaneStaysHidden) {
    pane->ShowPane(FALSE);
    pane->m_disabled = TRUE;
    EXPECT_TRUE(pane->ShowPane(TRUE)) << "the result is the argument";
    EXPECT_FALSE(pane->IsPaneShown());
    EXPECT_FALSE(pane->isVisible());
    pane->m_disabled = FALSE;
    pane->ShowPane(TRUE);
    pane->m_disabled = TRUE;
    EXPECT_TRUE(pane->IsPaneShown()) << "disabling affects only showing";
}

// Closing the dock widget goes through the same collapse as ShowPane(FALSE): the width 160 is
// saved and the pane keeps its left dock area, so ShowPane(TRUE) can bring it back.
TEST_F(PaneInWindow, HideButtonCollapsesLikeTheToggle) {
    pane->close();
    QApplication::processEvents();
    EXPECT_FALSE(pane->IsPaneShown());
    EXPECT_EQ(pane->m_savedVertSize.width(), 160);
    EXPECT_EQ(window.dockWidgetArea(pane), Qt::LeftDockWidgetArea);
    pane->ShowPane(TRUE);
    EXPECT_TRUE(pane->isVisible());
}

// Layout arithmetic. Without a caption, the tree keeps 2 pixels on the left and right: 160 - 4 =
// 156 wide. It starts 2 below the 16-pixel top margin (y 18) and ends at 296, 4 above the bottom:
// 18 + 278. With a caption, the caption runs from y 2 for MenuHeight() + 2 pixels. It is 200 - 24
// - 2 = 174 wide, leaving the right side for the hide button. The tree starts 2 pixels below it
// and again ends at 296.
TEST(TreeMenuFrame, LayoutWithMarginsAndCaption) {
    CTreeMenuFrame plain(new CTreeMenuWebLink);
    plain.m_showCaption = FALSE;
    plain.m_margins.top = 16;
    plain.Create(nullptr, IDC_PANE_FRAME);
    plain.resize(160, 300);
    plain.LayoutChildren(FALSE);
    EXPECT_EQ(plain.Tree()->geometry(), QRect(2, 18, 156, 278));
    // With m_showCaption off, no caption label is made at all, so Caption() is null rather than a
    // hidden label.
    EXPECT_EQ(plain.Caption(), nullptr);

    CTreeMenuFrame captioned;
    captioned.Create(nullptr, IDC_PANE_FRAME);
    captioned.resize(200, 300);
    captioned.LayoutChildren(FALSE);
    const int menu = CTreeMenuFrame::MenuHeight();
    ASSERT_TRUE(captioned.Caption());
    EXPECT_EQ(captioned.Caption()->text(), QStringLiteral("Web Links"));
    EXPECT_EQ(captioned.Caption()->geometry(), QRect(2, 2, 200 - 24 - 2, menu + 2));
    EXPECT_EQ(captioned.HideButton()->text(), QStringLiteral("x"));
    EXPECT_EQ(captioned.HideButton()->toolTip(), QStringLiteral("Hide"));
    EXPECT_EQ(captioned.Caption()->toolTip(), QStringLiteral("Drag caption to dock anywhere"));
    EXPECT_EQ(captioned.Tree()->geometry(), QRect(2, menu + 6, 196, 300 - menu - 10));
    // The hide button only emits hidePane, once per click. Acting on it is left to whoever
    // connects the signal.
    int hides = 0;
    QObject::connect(&captioned, &CTreeMenuFrame::hidePane, [&] { ++hides; });
    captioned.HideButton()->click();
    EXPECT_EQ(hides, 1);
}

// Builds Group{Link, Sub{Inner}} under a root that the pane shows without its own top item. In the
// manager dialog, the same root appears as a "Web Links" item.
TEST_F(PaneInWindow, PaneTreeOpensLinksOnDoubleClickAndEnter) {
    RecordedOpener opener;
    CWebLinkNode root;
    auto* group = new CWebLinkNode("Group", "");
    root.AddChild(group);
    group->AddChild(new CWebLinkNode("Link", "http://host/a page"));
    group->AddChild(new CWebLinkNode("Sub", ""));
    group->Child(1)->AddChild(new CWebLinkNode("Inner", "https://inner/"));
    pane->AddLinks(root);
    pane->RefreshTree();
    pane->Tree()->ExpandAll();
    QApplication::processEvents();
    CTreeMenu* tree = pane->Tree();
    EXPECT_EQ(ItemsText(nullptr, tree), QStringLiteral("Group{Link Sub{Inner}}"))
        << "no top item in the pane";

    QTreeWidgetItem* sub = FindItem(tree, QStringLiteral("Sub"));
    // Double-clicking a group opens nothing. It also must not toggle the group the way a plain
    // tree would, so Sub stays expanded from ExpandAll.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(sub).center());
    EXPECT_TRUE(opener.urls.empty()) << "a group opens nothing";
    EXPECT_TRUE(sub->isExpanded()) << "and neither collapses";

    QTreeWidgetItem* link = FindItem(tree, QStringLiteral("Link"));
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(link).center());
    // The link's space is percent-encoded before it reaches the opener: "a page" becomes
    // "a%20page".
    EXPECT_EQ(opener.urls, (std::vector<std::string>{"http://host/a%20page"}));

    tree->setCurrentItem(FindItem(tree, QStringLiteral("Inner")));
    tree->setFocus();
    // Return on the current item opens its link, here one nested two groups deep.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(opener.urls.back(), "https://inner/");

    // Tab with no session window to go to leaves the focus in the tree.
    auto* webTree = static_cast<CTreeMenuWebLink*>(tree);
    bool asked = false;
    // Stands in for the focus hand-off. Returning false means there was nowhere to go, and the
    // point is only that Tab asks.
    webTree->m_tabOut = [&] {
        asked = true;
        return false;
    };
    QTest::keyClick(tree, Qt::Key_Tab);
    EXPECT_TRUE(asked);
}

// The hook records every message box and answers IDOK, so failed opens show their text without
// waiting for a user.
TEST(OpenLinkBox, FailureShowsTheErrorText) {
    std::vector<MessageBoxCall> boxes;
    SetMessageBoxHook([&](const MessageBoxCall& call) {
        boxes.push_back(call);
        return IDOK;
    });
    {
        RecordedOpener opener;
        // The failure code set here is what the opener reports back. It chooses the reason line of
        // the first box.
        opener.shellResult = 26;
        CWebLinkNode("L", "http://h/").OpenLink();
        // The name holds the single byte 0xFC. The box shows it as the UTF-8 ü, so names are read
        // one byte per character.
        CWebLinkNode("Mail B\xFCro", "mailto:someone@h").OpenLink();
        CWebLinkNode("Files", "ftp://h/").OpenLink();
        // Only the http link reaches the opener. The mailto and ftp links are refused before any
        // program is asked, though each still gets a box.
        EXPECT_EQ(opener.urls, (std::vector<std::string>{"http://h/"})) << "a mail link reaches no program";
        // A local file that no program on the desktop opens.
        opener.shellResult = SE_ERR_NOASSOC;
        CWebLinkNode("Handbook", "file:///usr/share/doc/handbook.xyz").OpenLink();
    }
    SetMessageBoxHook(nullptr);
    // Four boxes, one per failed open: the shell error, the two refused schemes and the file with
    // no associated program.
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Unable to open hyperlink:\n\n\"L\"\n\nA sharing violation occurred. "));
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
    // A link of a kind that is never opened is named, and the box says why.
    EXPECT_EQ(boxes[1].text,
              QString::fromUtf8("Unable to open hyperlink:\n\n\"Mail B\xC3\xBCro\"\n\nLinks of this "
                                "kind are not opened;\nonly http, https and file links are."));
    EXPECT_EQ(boxes[2].text,
              QStringLiteral("Unable to open hyperlink:\n\n\"Files\"\n\nLinks of this kind are not "
                             "opened;\nonly http, https and file links are."));
    EXPECT_EQ(boxes[3].text,
              QStringLiteral("Unable to open hyperlink:\n\n\"Handbook\"\n\nThere is no application "
                             "associated\nwith the given filename extension."));
}

// A profile with one global link and two user links. A value's fields are separated by bars: group
// path, name, URL and a fourth field. "Mine\\Deep" nests Deep inside Mine. UserLink1 carries an
// extra "|y" that must come back unchanged when the profile is written.
struct FramePane : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        SetProfile("WebLinks", "Visible", "1");
        SetProfile("WebLinks", "DisableWebLinksView", "0");
        SetProfile("WebLinks", "NumGlobalLinks", "1");
        SetProfile("WebLinks", "GlobalLink0", "Corp|Intranet|http://intra/|home");
        SetProfile("WebLinks", "NumUserLinks", "2");
        SetProfile("WebLinks", "UserLink0", "Mine|Mail|https://mail/|");
        SetProfile("WebLinks", "UserLink1", "Mine\\Deep|Wiki|https://wiki/|x|y");
    }
    // The frame creates the pane itself, so the pane is found as the frame's child and not kept by
    // the fixture.
    CWebPane* Pane() { return Frame()->findChild<CWebPane*>(); }
    // Looks through the menu bar for menuId for the "Web &Links" entry and returns its popup, or
    // null when the bar has none.
    QMenu* WebLinksMenu(UINT menuId) {
        for (QAction* a : Frame()->MenuBarFor(menuId)->actions())
            if (a->text() == QStringLiteral("Web &Links")) return a->menu();
        return nullptr;
    }
    // Entries as text: id:text for commands, text[...] for popups, each popup opened as the user would.
    static QString MenuText(QMenu* menu) {
        QString text;
        for (QAction* a : menu->actions()) {
            if (!text.isEmpty()) text += QLatin1Char(' ');
            if (a->menu()) {
                emit a->menu()->aboutToShow();
                text += a->text() + QLatin1Char('[') + MenuText(a->menu()) + QLatin1Char(']');
            } else {
                text += QString::number(CommandIdOf(a)) + QLatin1Char(':') + a->text();
            }
        }
        return text;
    }
};

// Global links come before user links in the pane, and the group holding a nested link starts
// expanded.
TEST_F(FramePane, StartShowsGlobalThenUserLinksAndTheMenuOpensThem) {
    ASSERT_TRUE(Start());
    RecordedOpener opener;
    CWebPane* pane = Pane();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->IsPaneShown());
    EXPECT_FALSE(pane->m_disabled);
    EXPECT_EQ(Frame()->dockWidgetArea(pane), Qt::LeftDockWidgetArea);
    EXPECT_EQ(ItemsText(nullptr, pane->Tree()), QStringLiteral("Corp{Intranet} Mine{Mail Deep{Wiki}}"));
    EXPECT_TRUE(FindItem(pane->Tree(), QStringLiteral("Wiki"))->parent()->isExpanded());

    QMenu* menu = WebLinksMenu(IDR_MAINFRAME);
    ASSERT_TRUE(menu);
    // The top menu has to be shown first: that is what builds the group popups, still empty at
    // this point.
    emit menu->aboutToShow();
    // Popups are filled when they open.
    QMenu* mine = menu->actions().last()->menu();
    ASSERT_TRUE(mine);
    EXPECT_TRUE(mine->actions().isEmpty());
    // Pane root's links numbered depth first: Intranet 0, Mail 1, Wiki 2.
    EXPECT_EQ(MenuText(menu), QStringLiteral("32959:Web Link &Manager... 32958:&Show/Hide Web Links "
                                             "Corp[41001:Intranet] Mine[41002:Mail Deep[41003:Wiki]]"));
    emit mine->aboutToShow();
    // Showing the same popup a second time must not append its entries again.
    EXPECT_EQ(MenuText(mine), QStringLiteral("41002:Mail Deep[41003:Wiki]")) << "reopening adds nothing";
    emit menu->aboutToShow();
    EXPECT_EQ(MenuText(menu).count(QStringLiteral("Corp[")), 1) << "reopening rebuilds, it does not add";

    // The popup is fetched again after the top menu was rebuilt, not reused from before.
    mine = menu->actions().last()->menu();
    emit mine->aboutToShow();
    emit mine->actions().last()->menu()->aboutToShow();
    QAction* wiki = mine->actions().last()->menu()->actions().first();
    wiki->trigger();
    EXPECT_EQ(opener.urls, (std::vector<std::string>{"https://wiki/"}));
    // Link ids start at 41001 in depth-first order, so 41001 is Intranet. 41004, one past the
    // three links, is still handled but opens nothing.
    EXPECT_TRUE(Frame()->Router()->Dispatch(41001));
    EXPECT_EQ(opener.urls.back(), "http://intra/");
    EXPECT_TRUE(Frame()->Router()->Dispatch(41004)) << "an id without a link opens nothing";
    EXPECT_EQ(opener.urls.size(), 2u);
    EXPECT_TRUE(boxes.empty());
}

// The toggle's check state follows the pane: 1 while shown, 0 after the command hides it.
// value_or(-1) makes a state with no check fail both comparisons.
TEST_F(FramePane, ToggleCommandAndItsSwitches) {
    ASSERT_TRUE(Start());
    CommandRouter* router = Frame()->Router();
    EXPECT_EQ(router->QueryState(ID_TOGGLE_WEB_LINKS).m_check.value_or(-1), 1);
    EXPECT_TRUE(router->IsEnabled(ID_TOGGLE_WEB_LINKS));
    EXPECT_TRUE(router->IsEnabled(ID_WEB_LINK_MANAGER));
    router->Dispatch(ID_TOGGLE_WEB_LINKS);
    EXPECT_FALSE(Pane()->IsPaneShown());
    EXPECT_EQ(router->QueryState(ID_TOGGLE_WEB_LINKS).m_check.value_or(-1), 0);
    // Closing writes the profile. Visible records the hidden pane, and the links are written back
    // as they were read, including UserLink1's extra "|y" field. DisableWebLinksConfig is written
    // as "0" even though the profile never set it.
    CloseAsUser();
    EXPECT_EQ(ProfileValue("WebLinks", "Visible"), "0");
    EXPECT_EQ(ProfileValue("WebLinks", "NumUserLinks"), "2");
    EXPECT_EQ(ProfileValue("WebLinks", "UserLink1"), "Mine\\Deep|Wiki|https://wiki/|x|y");
    EXPECT_EQ(ProfileValue("WebLinks", "GlobalLink0"), "Corp|Intranet|http://intra/|home");
    EXPECT_EQ(ProfileValue("WebLinks", "DisableWebLinksConfig"), "0");
}

// Runs the manager command; while the dialog is up, edit(dialog) plays the user.
void RunManager(CMainFrame* frame, std::function<void(CDlgWebLinkMgr*)> edit) {
    // Dispatch does not return while the modal dialog is open. The zero-delay timer therefore runs
    // inside the dialog's event loop, where the dialog is the active modal widget and edit can
    // work on it. seen shows that the timer actually ran. A failed ASSERT in the lambda ends only
    // the lambda.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgWebLinkMgr*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        seen = true;
        edit(dialog);
    });
    frame->Router()->Dispatch(ID_WEB_LINK_MANAGER);
    EXPECT_TRUE(seen);
}

TEST_F(FramePane, ConfirmedManagerEditRefillsThePaneAndReachesTheProfile) {
    ASSERT_TRUE(Start());
    // Selects the "Web Links" top item, adds a group and names it, then adds a link inside the new
    // group and sets its name and URL. The fields are written into the nodes only when the dialog
    // ends or the selection moves.
    auto addGroupWithLink = [](CDlgWebLinkMgr* dialog, const char* group) {
        dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0));
        dialog->OnAddGroup();
        dialog->m_editName->setText(QString::fromLatin1(group));
        dialog->OnAddLink();
        dialog->m_editName->setText(QStringLiteral("Tracker"));
        dialog->m_editURL->setText(QStringLiteral("https://tracker/"));
    };
    // Cancel drops the edit.
    answer = IDYES;
    RunManager(Frame(), [&](CDlgWebLinkMgr* dialog) {
        // The manager is given only the user links. The global Corp group never appears in it, and
        // only user links are written back.
        EXPECT_EQ(ItemsText(nullptr, dialog->Tree()), QStringLiteral("Web Links{Mine{Mail Deep{Wiki}}}"))
            << "the manager shows the user links only";
        addGroupWithLink(dialog, "Dropped");
        dialog->OnCancelButton();
    });
    EXPECT_EQ(ItemsText(nullptr, Pane()->Tree()), QStringLiteral("Corp{Intranet} Mine{Mail Deep{Wiki}}"));

    RunManager(Frame(), [&](CDlgWebLinkMgr* dialog) {
        addGroupWithLink(dialog, "Work");
        dialog->OnSaveAndExit();
    });
    // After Save & Exit the pane is refilled from the edited links. The new group comes after the
    // existing ones and starts expanded.
    EXPECT_EQ(ItemsText(nullptr, Pane()->Tree()),
              QStringLiteral("Corp{Intranet} Mine{Mail Deep{Wiki}} Work{Tracker}"));
    EXPECT_TRUE(FindItem(Pane()->Tree(), QStringLiteral("Work"))->isExpanded());

    // Save & Exit wrote the links at once, in the form the close writes them.
    EXPECT_EQ(ProfileValue("WebLinks", "NumUserLinks"), "3");
    // A link with an empty description is written with a trailing bar, so it still has four
    // fields.
    EXPECT_EQ(ProfileValue("WebLinks", "UserLink2"), "Work|Tracker|https://tracker/|");
    EXPECT_EQ(ProfileValue("WebLinks", "GlobalLink0"), "Corp|Intranet|http://intra/|home");

    RecordedOpener opener;
    QMenu* menu = WebLinksMenu(IDR_MAINFRAME);
    emit menu->aboutToShow();
    // Work is the last top-level group, so its popup is the last entry of the Web Links menu.
    emit menu->actions().last()->menu()->aboutToShow();
    QAction* tracker = menu->actions().last()->menu()->actions().first();
    EXPECT_EQ(tracker->text(), QStringLiteral("Tracker"));
    tracker->trigger();
    EXPECT_EQ(opener.urls, (std::vector<std::string>{"https://tracker/"}));

    CloseAsUser();
    // The close writes the same three user links and leaves the single global link as it was.
    EXPECT_EQ(ProfileValue("WebLinks", "NumUserLinks"), "3");
    EXPECT_EQ(ProfileValue("WebLinks", "UserLink2"), "Work|Tracker|https://tracker/|");
    EXPECT_EQ(ProfileValue("WebLinks", "NumGlobalLinks"), "1");
}

// Save & Exit onto a full disk: the pane shows the edit, the profile keeps the old links, and a box says
// that they were not saved.
TEST_F(FramePane, SaveAndExitOntoAFullDiskSaysTheLinksWereNotSaved) {
    // The profile is padded past 64 << 10 (65536) bytes before start. During the manager run, the
    // FullDisk object holds the disk full at that size, so the save cannot be written.
    PadPast(Profile(), 64 << 10);
    ASSERT_TRUE(Start());
    const std::string before = ProfileValue("WebLinks", "NumUserLinks");
    // Boxes from start-up are dropped, so only the one from the failed save is counted.
    boxes.clear();
    {
        FullDisk full(64 << 10);
        RunManager(Frame(), [&](CDlgWebLinkMgr* dialog) {
            dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0));
            dialog->OnAddGroup();
            dialog->m_editName->setText(QStringLiteral("Work"));
            dialog->OnAddLink();
            dialog->m_editName->setText(QStringLiteral("Tracker"));
            dialog->m_editURL->setText(QStringLiteral("https://tracker/"));
            dialog->OnSaveAndExit();
        });
    }
    // The pane still shows the edit, while NumUserLinks in the profile keeps the value from before
    // the run.
    EXPECT_TRUE(FindItem(Pane()->Tree(), QStringLiteral("Work")));
    EXPECT_EQ(ProfileValue("WebLinks", "NumUserLinks"), before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.toStdString().find("could not be saved"), std::string::npos)
        << boxes[0].text.toStdString();
}

// With DisableWebLinksView set, the pane stays hidden even though Visible is "1".
// DisableWebLinksConfig turns off the manager command, and the toggle command is off as well.
TEST_F(FramePane, DisabledSwitchesFromTheProfile) {
    SetProfile("WebLinks", "DisableWebLinksView", "1");
    SetProfile("WebLinks", "DisableWebLinksConfig", "1");
    ASSERT_TRUE(Start());
    CommandRouter* router = Frame()->Router();
    EXPECT_FALSE(Pane()->IsPaneShown()) << "a disabled pane does not show, whatever Visible says";
    EXPECT_FALSE(router->IsEnabled(ID_TOGGLE_WEB_LINKS));
    EXPECT_FALSE(router->IsEnabled(ID_WEB_LINK_MANAGER));
}

// With Visible and DisableWebLinksView set to nullptr, the pane starts hidden and m_disabled is
// set. A profile without the switch counts as disabled.
TEST_F(FramePane, EmptyProfileGivesAHiddenDisabledPane) {
    SetProfile("WebLinks", "Visible", nullptr);
    SetProfile("WebLinks", "DisableWebLinksView", nullptr);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Pane()->IsPaneShown());
    EXPECT_TRUE(Pane()->m_disabled);
}

} // namespace
