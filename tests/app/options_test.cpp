// The option dialogs in the running application: Configure from the menus and the toolbar, the older
// options command, and what their OK does to open sessions: CANDE editing, upper-casing of typed input
// (the host receives what was typed), and the screen font with its generation and profile keys.
#include "session_fixture.h"

#include "color_pages.h"
#include "dlg_config_all.h"
#include "full_disk.h"
#include "font_page.h"
#include "hires_toolbar.h"
#include "ibm3270_fixture.h"
#include "option_pages.h"
#include "resources.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <fstream>
#include <functional>

namespace {

using namespace sessiontest;

class Options : public SessionView {
  protected:
    void TearDown() override {
        CDlgConfigAll::SetRunner(nullptr);
        CDlgTovOpt::SetRunner(nullptr);
        g_doCandeEditing = 0;
        g_dontSendBackCande = 0;
        SessionView::TearDown();
    }
    QAction* ToolbarAction(UINT id) {
        for (QAction* action : Frame()->m_wndToolBar->ButtonActions())
            if (CommandIdOf(action) == id) return action;
        return nullptr;
    }
    QAction* MenuAction(UINT menuId, UINT id) {
        QMenuBar* bar = Frame()->MenuBarFor(menuId);
        if (!bar) return nullptr;
        for (QMenu* menu : bar->findChildren<QMenu*>())
            for (QAction* action : menu->actions())
                if (CommandIdOf(action) == id) return action;
        return nullptr;
    }
};

// The runner receives every Configure Options dialog that opens, checks its title and first page,
// and returns Rejected so that no setting changes. One toolbar click and the entries of two menu
// bars make three opens in all.
TEST_F(Options, ConfigureOpensFromBothMenusAndTheToolbar) {
    int opened = 0;
    // Captured by reference: the runner is called while each trigger or dispatch below is still
    // running, so `opened` counts synchronously.
    CDlgConfigAll::SetRunner([&](CDlgConfigAll* dialog) {
        ++opened;
        EXPECT_EQ(dialog->windowTitle(), "Configure Options");
        EXPECT_EQ(dialog->m_pCurrentPage->m_dialogId, CDlgConfigEmulationMisc::IDD);
        return static_cast<int>(QDialog::Rejected);
    });
    // The toolbar button's enabled state is read only after an idle update has run.
    Frame()->RunIdleUpdate();
    QAction* button = ToolbarAction(ID_CONFIGURE);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    button->trigger();
    EXPECT_EQ(opened, 1);
    // The main frame's menu bar and the session menu bar each carry their own Configure entry;
    // each trigger adds one to `opened`, so the count goes from 1 to 3.
    for (UINT menu : {IDR_MAINFRAME, IDR_SESSIONTYPE}) {
        QAction* entry = MenuAction(menu, ID_CONFIGURE);
        ASSERT_TRUE(entry) << menu;
        EXPECT_EQ(entry->text(), "Configure...");
        entry->trigger();
    }
    EXPECT_EQ(opened, 3);

    // The older options dialog is reached only through the ID_MISC_OPTIONS command, so it gets its
    // own counter and runner.
    int older = 0;
    CDlgTovOpt::SetRunner([&](CDlgTovOpt* dialog) {
        ++older;
        EXPECT_EQ(dialog->windowTitle(), "Miscellaneous Emulation Options");
        return static_cast<int>(QDialog::Rejected);
    });
    EXPECT_TRUE(Frame()->Router()->Dispatch(ID_MISC_OPTIONS));
    EXPECT_EQ(older, 1);
}

// A T27 session is opened against a scripted host first, so the test can show that OK changes a
// connection that already exists, not only sessions opened later.
TEST_F(Options, CandeEditingReachesOpenSessions) {
    TestHost host;
    host.negotiate().start();
    CVardaView* view = OpenWithDialog(host.port(), "Unisys T27", "ST");
    ASSERT_TRUE(view && view->m_connected) << host.scriptError();
    ASSERT_EQ(view->m_pConn->candeMode, 0);
    // Set before OK so that the profile check below shows OK writing this switch's current value
    // through unchanged. TearDown puts both globals back to 0.
    g_dontSendBackCande = 1;
    // The runner checks the box on the T27 page and clicks OK. It returns the dialog's own result,
    // so an accepted dialog reports Accepted.
    CDlgConfigAll::SetRunner([](CDlgConfigAll* dialog) {
        dialog->m_pT27Page->ControlAs<QCheckBox>(CDlgConfigT27::IDC_CANDE_EDITING)->setChecked(true);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        return dialog->result();
    });
    EXPECT_TRUE(Frame()->Router()->Dispatch(ID_CONFIGURE));
    // candeMode is read on the connection that was open before the dialog, with no reconnect in
    // between.
    EXPECT_EQ(view->m_pConn->candeMode, 1) << "the open session edits at once";
    EXPECT_EQ(ProfileValue("Settings", "DoCandeEditing"), "1");
    EXPECT_EQ(ProfileValue("Settings", "DontSendBackCANDE"), "1") << "the send-back switch keeps its value";

    // The older dialog turns it off again.
    CDlgTovOpt::SetRunner([](CDlgTovOpt* dialog) {
        // The older dialog exposes its controls only through Control, so each is cast here. It
        // reuses the T27 page's control id for the same check box.
        qobject_cast<QCheckBox*>(dialog->Control(CDlgConfigT27::IDC_CANDE_EDITING))->setChecked(false);
        QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(CDlgTovOpt::IDC_OK)), Qt::LeftButton);
        return dialog->result();
    });
    EXPECT_TRUE(Frame()->Router()->Dispatch(ID_MISC_OPTIONS));
    EXPECT_EQ(view->m_pConn->candeMode, 0);
    EXPECT_EQ(ProfileValue("Settings", "DoCandeEditing"), "0");
}

// A 3270 login screen from the ibm3270test helpers: upper-casing is switched off, mixed-case text
// is typed, and the host must receive it unchanged.
TEST_F(Options, UppercaseOffSendsTypedLowerCase) {
    using namespace ibm3270test;
    TestHost host;
    CVardaView* view = OpenIbm3270Login(host);
    ASSERT_TRUE(view);
    CDlgConfigAll::SetRunner([](CDlgConfigAll* dialog) {
        dialog->m_pMiscPage->ControlAs<QCheckBox>(CDlgConfigEmulationMisc::IDC_UPPERCASE_INPUT)
            ->setChecked(false);
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        return dialog->result();
    });
    EXPECT_TRUE(Frame()->Router()->Dispatch(ID_CONFIGURE));
    EXPECT_EQ(theApp.m_uppercaseInput, 0);
    // The host closes right after the record, so the window may go while the record is awaited.
    QPointer<CVardaView> alive(view);
    view->setFocus();
    QTest::keyClicks(view, "MiXed");
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return !host.records().empty(); })) << host.scriptError();
    // The expected first record is built from the helpers' A, SBA and E pieces; E("MiXed") carries
    // the typed case exactly as keyed.
    EXPECT_EQ(host.records()[0], ToBytes("\x7D" + A(15) + SBA(10) + E("MiXed")));
    // The host script must finish, and then the window closes and one box with that text and title
    // is shown.
    ASSERT_TRUE(host.waitDone(Millis(5000))) << host.scriptError();
    EXPECT_TRUE(WaitUntil([&] { return alive.isNull(); })) << "the window closes";
    EXPECT_TRUE(HasBox("The connection to the host closed", "Connection gone"));
}

// A font-only change in Configure: the generation, the face held in theApp, the two profile keys
// and the colours are checked after OK.
TEST_F(Options, FontOnlyChangeSavesTheFontAndRaisesTheGeneration) {
    const int generation = theApp.m_fontGeneration;
    const COLORREF normal = theApp.m_attrFore[0];
    std::string chosen;
    CDlgConfigAll::SetRunner([&](CDlgConfigAll* dialog) {
        // Index 2 of the dialog's pages is the Font page.
        dialog->SelectPage(dialog->Pages()[2]); // Font
        auto* faces = dialog->m_pFontPage->ControlAs<QListWidget>(CDlgConfigFont::IDC_FACE);
        EXPECT_GT(faces->count(), 0);
        faces->setCurrentRow(0);
        // The face name is copied out so the checks after the dialog closes can compare against
        // it.
        chosen = faces->item(0)->text().toStdString();
        auto* sizes = dialog->m_pFontPage->ControlAs<QListWidget>(CDlgConfigFont::IDC_SIZE);
        // findItems(...).value(0) yields null if no item reads exactly "12", which would leave no
        // size current.
        sizes->setCurrentItem(sizes->findItems("12", Qt::MatchExactly).value(0));
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        return dialog->result();
    });
    EXPECT_TRUE(Frame()->Router()->Dispatch(ID_CONFIGURE));
    // One OK with a new font is expected to raise the generation by exactly four.
    EXPECT_EQ(theApp.m_fontGeneration, generation + 4);
    EXPECT_STREQ(theApp.m_logFont.lfFaceName, chosen.c_str());
    EXPECT_EQ(ProfileValue("Settings", "FontName"), chosen);
    // The size is stored as the pixel height of 12 points at g_logPixelsY, followed by the fixed
    // tail that the test expects.
    EXPECT_EQ(ProfileValue("Settings", "Font"),
              std::to_string(PointsToPixels(12, g_logPixelsY)) + ",0,0,0,0,1,");
    // A font change leaves colour 0 as it was.
    EXPECT_EQ(theApp.m_attrFore[0], normal);
}

// OK of Configure Options on a full disk: the values take effect, the old profile stays whole, and a box
// over the dialog says that the settings were not saved.
TEST_F(Options, ConfigureOkOntoAFullDiskSaysTheSettingsWereNotSaved) {
    // The profile and the FullDisk below are given the same figure, 64 << 10 = 65536 bytes.
    PadPast(Profile(), 64 << 10);
    const std::string before = ProfileValue("Settings", "ScreenRows");
    CDlgConfigAll::SetRunner([&](CDlgConfigAll* dialog) {
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        return dialog->result();
    });
    // Only boxes raised during this OK are counted.
    boxes.clear();
    {
        // The FullDisk lives only for the dispatch; leaving the block ends it before the profile
        // is read back.
        FullDisk full(64 << 10);
        EXPECT_TRUE(Frame()->Router()->Dispatch(ID_CONFIGURE));
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.toStdString().find("could not be saved"), std::string::npos)
        << boxes[0].text.toStdString();
    // ScreenRows is compared with its value from before the dispatch.
    EXPECT_EQ(ProfileValue("Settings", "ScreenRows"), before);
}

// The colour-scheme buttons write the schemes at once, so they say at once when that failed.
TEST_F(Options, SchemeButtonsOntoAFullDiskSayTheSchemesWereNotSaved) {
    // Each case names itself for failure messages and supplies the click that saves schemes while
    // the dialog is open.
    struct Case {
        const char* name;
        std::function<void(CDlgConfigAll*)> press;
    } cases[] = {
        {"Save as Color Scheme",
         [](CDlgConfigAll* dialog) {
             // A nested runner answers the scheme-name prompt with "Mine". It is removed right
             // after the click so no later prompt is scripted.
             CDlgColorSchemeName::SetRunner([](CDlgColorSchemeName* named) {
                 QTest::keyClicks(named->NameEdit(), "Mine");
                 named->accept();
                 return named->result();
             });
             QTest::mouseClick(dialog->m_pColorsPage->ControlAs<QPushButton>(DlgAttrs::IDC_SAVE_AS_SCHEME),
                               Qt::LeftButton);
             CDlgColorSchemeName::SetRunner(nullptr);
         }},
        {"Use This Scheme",
         [](CDlgConfigAll* dialog) {
             auto* combo =
                 dialog->m_pSchemesPage->ControlAs<QComboBox>(CDlgConfigColorSchemes::IDC_SCHEME_LIST);
             // findText returns -1 if the scheme is missing, and setCurrentIndex(-1) then leaves
             // nothing selected.
             combo->setCurrentIndex(combo->findText("City Night"));
             QTest::mouseClick(
                 dialog->m_pSchemesPage->ControlAs<QPushButton>(CDlgConfigColorSchemes::IDC_USE_SCHEME),
                 Qt::LeftButton);
         }},
    };
    // Padded once; each case then runs its own FullDisk.
    PadPast(Profile(), 64 << 10);
    for (const Case& c : cases) {
        const std::string before = ProfileValue("ColorSchemes", "LastScheme");
        // The box checks run inside the runner because the buttons save while the dialog is still
        // open. EXPECT is used, not ASSERT, because gtest's ASSERT cannot be used in a lambda that
        // returns an int. `c` is captured by reference, which works because the runner runs within
        // this iteration's dispatch.
        CDlgConfigAll::SetRunner([&](CDlgConfigAll* dialog) {
            boxes.clear();
            {
                FullDisk full(64 << 10);
                c.press(dialog);
            }
            EXPECT_EQ(boxes.size(), 1u) << c.name;
            // The guard keeps boxes[0] from being read when the count check has already failed.
            if (!boxes.empty()) {
                EXPECT_NE(boxes[0].text.toStdString().find("could not be saved"), std::string::npos)
                    << c.name << ": " << boxes[0].text.toStdString();
            }
            // Cancel closes the dialog, so the LastScheme check shows that nothing later saved the
            // schemes either.
            QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
            return dialog->result();
        });
        EXPECT_TRUE(Frame()->Router()->Dispatch(ID_CONFIGURE)) << c.name;
        EXPECT_EQ(ProfileValue("ColorSchemes", "LastScheme"), before) << c.name;
    }
}

} // namespace

namespace {

using namespace sessiontest;

// Adds font picking and fit checks for session windows on top of the Options fixture.
class WindowFit : public Options {
  protected:
    // Configure > Font: the face and size as a user picks them, then OK.
    void ChooseFont(const char* face, const char* size) {
        // Captures face and size by reference; the runner runs inside the dispatch below and is
        // cleared before return, so both pointers are still live. A face or size not in the list
        // leaves no item current.
        CDlgConfigAll::SetRunner([&](CDlgConfigAll* dialog) {
            dialog->SelectPage(dialog->Pages()[2]); // Font
            auto* faces = dialog->m_pFontPage->ControlAs<QListWidget>(CDlgConfigFont::IDC_FACE);
            faces->setCurrentItem(faces->findItems(QLatin1String(face), Qt::MatchExactly).value(0));
            auto* sizes = dialog->m_pFontPage->ControlAs<QListWidget>(CDlgConfigFont::IDC_SIZE);
            sizes->setCurrentItem(sizes->findItems(QLatin1String(size), Qt::MatchExactly).value(0));
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
            return dialog->result();
        });
        EXPECT_TRUE(Frame()->Router()->Dispatch(ID_CONFIGURE));
        CDlgConfigAll::SetRunner(nullptr);
    }
    // Every cell of the screen shows (on a T27 screen the status line below the rows too) and the window
    // lies inside the main window's area.
    static bool ShowsWholeScreen(CVardaView* view, int lines) {
        // Needs 80 columns and `lines` rows past the margins; for example, left margin 4 and cell
        // width 10 need a view at least 804 wide. The cellWidth check keeps an unmeasured view,
        // where 80 × 0 would pass, from counting as whole.
        return view->m_cellWidth > 0 && view->width() >= view->m_leftMargin + 80 * view->m_cellWidth &&
               view->height() >= view->m_topMargin + lines * view->m_lineHeight;
    }
    static bool InsideArea(CVardaView* view) {
        QMdiArea* area = view->Frame()->mdiArea();
        // The subwindow's geometry is in its parent's coordinates; it must lie within the
        // viewport's rect. view->Frame() is the session's own frame, not the fixture's main frame.
        return area && area->viewport()->rect().contains(view->Frame()->geometry());
    }
    // Builds a failure message with cell size, view size, frame position and size, and area size.
    static std::string Sizes(CVardaView* view) {
        const QRect frame = view->Frame()->geometry();
        const QRect area = view->Frame()->mdiArea()->viewport()->rect();
        return "cells " + std::to_string(view->m_cellWidth) + "x" + std::to_string(view->m_lineHeight) +
               ", view " + std::to_string(view->width()) + "x" + std::to_string(view->height()) + ", frame " +
               std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
               std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + ", area " +
               std::to_string(area.width()) + "x" + std::to_string(area.height());
    }
};

// After a font change, and when a session window opens, the window shows its whole screen, with the font
// following the window or not, as far as the main window's area allows; it never reaches past the area
// (its bottom edge under the status bar, a scroll bar in the area).
TEST_F(WindowFit, ASessionWindowShowsItsWholeScreenInsideTheArea) {
    // openedWith is the size chosen before the session opens; changedTo is a size chosen once it
    // is on screen.
    struct Case {
        const char* what;
        QSize mainWindow;
        const char* openedWith;
        const char* changedTo; // null: no change after opening
    } cases[] = {
        {"a larger font chosen", {1400, 1000}, "10", "14"},
        {"opened with a font too large for the area", {700, 520}, "14", nullptr},
    };
    for (const Case& c : cases) {
        for (int autosize : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + (autosize ? ", autosize" : ""));
            Frame()->resize(c.mainWindow);
            // Set before any font is chosen so the first ChooseFont and the open both see this
            // autosize value and an unzoomed child.
            theApp.m_autosizeFont = autosize;
            theApp.m_childZoomed = 0;
            ChooseFont("Liberation Mono", c.openedWith);
            TestHost host;
            host.negotiate().start();
            CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
            ASSERT_TRUE(view && view->m_connected) << host.scriptError();
            // `before` is taken only after the first display has happened and cells have a width,
            // so a later growth is measured from a settled size.
            ASSERT_TRUE(WaitUntil([&] { return view->disFirstTime && view->m_cellWidth > 0; }));
            const int before = view->height();
            if (c.changedTo) ChooseFont("Liberation Mono", c.changedTo);
            // Where the area has room, or the font shrinks to the window, every cell shows.
            const bool whole = c.changedTo || autosize;
            EXPECT_TRUE(WaitUntil([&] {
                return InsideArea(view) && (!whole || ShowsWholeScreen(view, 25)) &&
                       (!c.changedTo || view->height() > before);
            })) << Sizes(view);
            QMdiArea* area = view->Frame()->mdiArea();
            // A window past the area's edge would show as an area scroll bar, so neither may be
            // visible.
            EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << Sizes(view);
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << Sizes(view);
            // Every session is closed and the view list must empty before the next case, so each
            // case opens a fresh window.
            view->Frame()->close();
            ASSERT_TRUE(WaitUntil([&] { return g_viewList.empty(); }));
        }
    }
}

} // namespace
