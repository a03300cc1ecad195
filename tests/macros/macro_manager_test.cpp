// The Macro Manager and the recording indicator on the offscreen platform, and the macro commands of the
// main frame and the application.
#include "dlg_macros.h"
#include "wnd_rec_warn.h"

#include "gui_messagebox.h"
#include "hires_toolbar.h"
#include "macro.h"
#include "resources.h"
#include "shell_fixture.h"
#include "temp_profile.h"

#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <tuple>

namespace {

// Runs the real CDlgMacros over a CMacro store on a temporary profile. Every message box is routed
// to a hook that records its text, records the full type of yes/no boxes, and answers with
// m_answer, so no box ever waits for a user.
class MacroManager : public ::testing::Test {
  protected:
    void SetUp() override {
        SetAppProfileName(m_profile.Path());
        SetMessageBoxHook([this](const MessageBoxCall& call) {
            m_boxes.push_back(call.text.toStdString());
            // MB_TYPEMASK isolates the button set from the icon bits, so only yes/no questions are
            // kept, with their icon intact for the check against MB_YESNO | MB_ICONQUESTION.
            if ((call.type & MB_TYPEMASK) == MB_YESNO) m_types.push_back(call.type);
            return m_answer;
        });
    }
    void TearDown() override {
        // Closing the indicator here lets later tests that expect g_pRecWarnWnd to be null start
        // without one.
        CDlgMacros::CloseRecordingWindow();
        SetMessageBoxHook(nullptr);
        SetAppProfileName("");
    }
    CMacro& Store() {
        if (!m_store) m_store = std::make_unique<CMacro>();
        return *m_store;
    }
    void Define(int number, const char* keys, const char* description) {
        struct_macro_record* record = Store().CreateMacro(MacroName(number));
        record->number = number;
        // The text form puts the description in the second ';'-separated field and the keystrokes
        // after the sixth. The parse result is not checked here.
        Store().ParseMacroText(std::string(";") + description + ";;;;" + keys, record);
        // The name is set again after parsing, so the record keeps its slot name whatever the
        // text's first field held.
        record->name = MacroName(number);
    }
    // Opens the dialog modally, runs the steps inside it, and closes it with Escape if they left it open.
    int Run(const std::function<void(CDlgMacros&)>& steps) {
        // The dialog reads and writes m_current and m_recording through these pointers. Selecting
        // a row writes the macro number back, and Record sets the recording switch.
        CDlgMacros dialog(&Store(), &m_current, &m_recording);
        // DoModal blocks until the dialog closes, so the steps are queued to run inside its event
        // loop. Rejecting a dialog the steps left open makes DoModal return. m_leftOpen tells the
        // test whether the steps themselves closed it.
        QTimer::singleShot(0, &dialog, [&] {
            steps(dialog);
            m_leftOpen = dialog.isVisible();
            if (dialog.isVisible()) dialog.reject();
        });
        return dialog.DoModal();
    }
    QPushButton* Button(CDlgMacros& d, int id) { return static_cast<QPushButton*>(d.Control(id)); }
    QLineEdit* Edit(CDlgMacros& d) {
        return static_cast<QLineEdit*>(d.Control(CDlgMacros::IDC_MACRO_DESCRIPTION));
    }
    QListWidget* List(CDlgMacros& d) {
        return static_cast<QListWidget*>(d.Control(CDlgMacros::IDC_MACRO_LIST));
    }

    TempProfile m_profile;
    std::unique_ptr<CMacro> m_store;
    // The macro number is one-based, and row = number − 1; 0 opens on the first row.
    int m_current = 0;
    BYTE m_recording = 0;
    int m_answer = IDYES;
    bool m_leftOpen = false;
    std::vector<std::string> m_boxes;
    std::vector<UINT> m_types;
};

// There are always twelve rows. Slot 1 is empty, so its description is read-only and Play and
// Clear are off, while Record stays on. Selecting row 1 writes 2 into m_current and shows slot 2's
// description.
TEST_F(MacroManager, ListAndControlsFollowTheSelectedMacro) {
    Define(2, "ab", "Logon");
    m_current = 0;
    Run([&](CDlgMacros& d) {
        ASSERT_EQ(List(d)->count(), 12);
        EXPECT_EQ(List(d)->item(0)->text(), QStringLiteral("User Macro 01"));
        EXPECT_EQ(List(d)->item(11)->text(), QStringLiteral("User Macro 12"));
        EXPECT_EQ(List(d)->currentRow(), 0);
        EXPECT_EQ(Edit(d)->text(), QStringLiteral("(empty)"));
        EXPECT_TRUE(Edit(d)->isReadOnly());
        EXPECT_FALSE(Button(d, CDlgMacros::IDC_PLAY)->isEnabled());
        EXPECT_FALSE(Button(d, CDlgMacros::IDC_CLEAR)->isEnabled());
        EXPECT_TRUE(Button(d, CDlgMacros::IDC_RECORD)->isEnabled());
        List(d)->setCurrentRow(1);
        EXPECT_EQ(m_current, 2);
        EXPECT_EQ(Edit(d)->text(), QStringLiteral("Logon"));
        EXPECT_FALSE(Edit(d)->isReadOnly());
        EXPECT_TRUE(Button(d, CDlgMacros::IDC_PLAY)->isEnabled());
        EXPECT_TRUE(Button(d, CDlgMacros::IDC_CLEAR)->isEnabled());
    });
    m_current = 2; // as Stop Recording leaves it
    // Reopening with m_current = 2 selects row 1 again.
    Run([&](CDlgMacros& d) { EXPECT_EQ(List(d)->currentRow(), 1); });
}

// An empty slot asks nothing: Record tells the one notice, closes the dialog with IDOK, turns the
// switch on, creates the slot with its default name and description, and shows the "Macro
// Recording!" indicator.
TEST_F(MacroManager, RecordOnAnEmptySlotStartsAtOnce) {
    m_current = 5;
    const int result = Run([&](CDlgMacros& d) { Button(d, CDlgMacros::IDC_RECORD)->click(); });
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(m_leftOpen);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"You are now recording a brand new macro."});
    EXPECT_EQ(m_recording, 1);
    ASSERT_TRUE(Store().Exists(5));
    EXPECT_EQ(Store().FindByNumber(5)->name, "User Macro 05");
    EXPECT_EQ(Store().GetDescription(5), "New Macro - Enter Your Own Description!");
    ASSERT_NE(g_pRecWarnWnd, nullptr);
    EXPECT_TRUE(g_pRecWarnWnd->isVisible());
    EXPECT_EQ(g_pRecWarnWnd->windowTitle(), QStringLiteral("Macro Recording!"));
}

// Answering No keeps the dialog open, the keystrokes and the old description, and no indicator
// appears. Exactly one yes/no box was shown, with the question icon.
TEST_F(MacroManager, RecordOverKeystrokesAnsweredNoChangesNothing) {
    Define(3, "xyz", "Old");
    m_current = 3;
    m_answer = IDNO;
    Run([&](CDlgMacros& d) { Button(d, CDlgMacros::IDC_RECORD)->click(); });
    EXPECT_TRUE(m_leftOpen);
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"Do you really want to wipe out this macro?",
                                                 "Macro recording was cancelled."}));
    EXPECT_EQ(m_types, std::vector<UINT>{MB_YESNO | MB_ICONQUESTION});
    EXPECT_EQ(m_recording, 0);
    EXPECT_TRUE(Store().HasKeystrokes(3));
    EXPECT_EQ(Store().GetDescription(3), "Old");
    EXPECT_EQ(g_pRecWarnWnd, nullptr);
}

// A stored 60-character description is shown whole. The edit lets it shrink, from 60 to 59 with
// Backspace, but drops the typed "xy". Record then refuses, because 59 still exceeds 48: it tells
// the limit, leaves the dialog open and wipes nothing.
TEST_F(MacroManager, RecordWithAnOverlongDescriptionStaysOpenAndWipesNothing) {
    const std::string sixty(60, 'd');
    Define(4, "abc", sixty.c_str());
    m_current = 4;
    Run([&](CDlgMacros& d) {
        EXPECT_EQ(Edit(d)->text().size(), 60); // shown whole, as the profile holds it
        Edit(d)->end(false);
        QTest::keyClick(Edit(d), Qt::Key_Backspace);
        QTest::keyClicks(Edit(d), QStringLiteral("xy"));
        EXPECT_EQ(Edit(d)->text().size(), 59) << "it can shrink, not grow";
        Button(d, CDlgMacros::IDC_RECORD)->click();
    });
    EXPECT_TRUE(m_leftOpen);
    EXPECT_EQ(m_boxes, std::vector<std::string>{"Please enter no more than 48 characters."});
    EXPECT_EQ(m_recording, 0);
    EXPECT_TRUE(Store().HasKeystrokes(4));
    EXPECT_EQ(g_pRecWarnWnd, nullptr);
}

// Semicolons are dropped as they are typed, since the stored form separates its fields with ';'.
// After "Logon" (5 characters), only 43 of the 60 x's fit under the 48 limit. The text reaches the
// store although Run closes the dialog with Escape.
TEST_F(MacroManager, DescriptionEditRefusesSemicolonsAndGrowthPastTheLimit) {
    Define(1, "a", "");
    m_current = 1;
    Run([&](CDlgMacros& d) {
        Edit(d)->clear();
        QTest::keyClicks(Edit(d), QStringLiteral("Log;on"));
        EXPECT_EQ(Edit(d)->text(), QStringLiteral("Logon"));
        QTest::keyClicks(Edit(d), QString(60, QLatin1Char('x')));
        EXPECT_EQ(Edit(d)->text().size(), 48);
    });
    EXPECT_EQ(Store().GetDescription(1), "Logon" + std::string(43, 'x'));
}

TEST_F(MacroManager, CancelButtonDiscardsEscapeKeepsSaveWrites) {
    Define(6, "q", "Stored");
    // Saving first puts "Stored" in the profile, so the button with id IDOK has a saved
    // description to bring back.
    Store().Save();
    m_current = 6;
    auto typeDescription = [&](CDlgMacros& d) {
        Edit(d)->selectAll();
        QTest::keyClicks(Edit(d), QStringLiteral("Typed"));
    };
    Run([&](CDlgMacros& d) {
        typeDescription(d);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(Store().GetDescription(6), "Typed");
    Run([&](CDlgMacros& d) {
        typeDescription(d);
        Button(d, IDOK)->click();
    });
    EXPECT_FALSE(m_leftOpen);
    EXPECT_EQ(Store().GetDescription(6), "Stored");
    Run([&](CDlgMacros& d) {
        typeDescription(d);
        // Save and Close writes the profile entry in the text form: name, description, empty
        // fields, then keystrokes. None of the three ways of closing showed a box.
        Button(d, CDlgMacros::IDC_SAVE_AND_CLOSE)->click();
    });
    EXPECT_FALSE(m_leftOpen);
    EXPECT_EQ(GetAppProfileString(MACRO_SECTION, "UserMacro006"), "User Macro 06;Typed;;;;q");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(MacroManager, ClearAsksAndPlayTellsWhenThereIsNothing) {
    Define(8, "k", "Eight");
    m_current = 8;
    m_answer = IDNO;
    Run([&](CDlgMacros& d) {
        // Answered No, the first Clear keeps the keystrokes. Answered Yes, the second removes the
        // record, and the controls fall back to the empty state.
        Button(d, CDlgMacros::IDC_CLEAR)->click();
        EXPECT_TRUE(Store().HasKeystrokes(8));
        m_answer = IDYES;
        Button(d, CDlgMacros::IDC_CLEAR)->click();
        EXPECT_FALSE(Store().Exists(8));
        EXPECT_EQ(Edit(d)->text(), QStringLiteral("(empty)"));
        EXPECT_FALSE(Button(d, CDlgMacros::IDC_PLAY)->isEnabled());
        // OnPlay is called directly because the Play button is now disabled, and it tells the
        // apology instead of playing.
        d.OnPlay();
    });
    EXPECT_EQ(m_boxes, (std::vector<std::string>{"Do you really want to wipe out this macro?",
                                                 "Do you really want to wipe out this macro?",
                                                 "Sorry, this macro was either cleared or never recorded!"}));
}

TEST_F(MacroManager, IndicatorStandsAndBlinks) {
    const QRect rect = RecordingWindowRect(1024, 20);
    // The rectangle is checked for a 1024-wide screen with the second argument 20.
    EXPECT_EQ(rect, QRect(292, 0, 146, 47));
    CDlgMacros::ShowRecordingWindow();
    ASSERT_NE(g_pRecWarnWnd, nullptr);
    CWndRecWarn* indicator = g_pRecWarnWnd;
    EXPECT_TRUE(indicator->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(indicator->windowFlags() & Qt::FramelessWindowHint) << "no caption for a desktop to cut";
    EXPECT_TRUE(indicator->windowFlags() & Qt::WindowTransparentForInput) << "the menu beneath stays usable";
    // The indicator stays on top, has no caption, lets input pass through to what lies beneath,
    // and is at least as wide as its text.
    EXPECT_GE(indicator->width(), indicator->TextSize().width());
    // Background at the corner, and the words drawn over it in another colour in both blink states.
    auto look = [&] {
        // The background colour is read at pixel (1,1), and every pixel of another colour counts
        // as text.
        const QImage image = indicator->grab().toImage();
        const QColor back = image.pixelColor(1, 1);
        int text = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) != back) ++text;
        return std::pair<QColor, int>(back, text);
    };
    auto [first, firstText] = look();
    EXPECT_EQ(first, QColor(255, 0, 0));
    EXPECT_GT(firstText, 50) << "the words show on red";
    // Waits for a blink to change the background before sampling the second state.
    WaitUntil([&] { return look().first != first; });
    auto [second, secondText] = look();
    EXPECT_EQ(second, QColor(0, 0, 0));
    EXPECT_GT(secondText, 50) << "and on black";
    // A second Show reuses the existing indicator instead of making another.
    CDlgMacros::ShowRecordingWindow(); // one indicator only
    EXPECT_EQ(g_pRecWarnWnd, indicator);
    // Closing by hand leaves g_pRecWarnWnd set, and only the Macro Manager opening again clears it
    // to null.
    indicator->close(); // closed by hand: the recording goes on without it
    EXPECT_EQ(g_pRecWarnWnd, indicator);
    Run([](CDlgMacros&) {}); // the Macro Manager opening again removes it
    EXPECT_EQ(g_pRecWarnWnd, nullptr);
}

// The commands of the running application.
struct MacroCommandsInFrame : ShellTest {
    // The profile is written before Start because the application reads it when it starts. It
    // turns the splash screen off, gives macro 2 the description "Logon" with keys "ab", and gives
    // macro 7 the key "c" with no description.
    void SetUp() override {
        ShellTest::SetUp();
        // The profile this program finds: its own name with ".ini".
        const std::string profile =
            Path("config") + "/qvauth/" +
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString() + ".ini";
        for (const auto& [section, key, value] : {std::tuple{"Display", "SplashScreen", "0"},
                                                  std::tuple{"Macros", "UserMacro002", "x;Logon;;;;ab"},
                                                  std::tuple{"Macros", "UserMacro007", "x;;;;;c"}})
            WritePrivateProfileStringA(section, key, value, profile.c_str());
        ASSERT_TRUE(Start());
    }
    // Asks the frame's command router whether the command is currently enabled.
    bool Enabled(UINT id) { return Frame()->Router()->IsEnabled(id); }
    // Runs a command that opens the Macro Manager, closing the dialog with Escape.
    void DispatchClosingDialog(UINT id) {
        // Dispatch blocks in the Macro Manager's modal loop, so closing the active modal widget is
        // queued to run inside it.
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) dialog->close();
        });
        Frame()->Router()->Dispatch(id);
    }
};

TEST_F(MacroCommandsInFrame, MenuTextsToolTipsAndLabels) {
    // A macro with a description reads "Macro: " plus the description, and one without reads its
    // two-digit number. ID_PLAY_MACRO_FIRST + 1 is macro 2.
    EXPECT_EQ(theApp.GetMacroCommandText(2), QStringLiteral("Macro: Logon"));
    EXPECT_EQ(theApp.GetMacroCommandText(7), QStringLiteral("Macro 07"));
    EXPECT_EQ(MacroToolTipText(ID_PLAY_MACRO_FIRST + 1), QStringLiteral("Macro: Logon"));
    // Refreshing the actions applies the macro text to the menu action, while the toolbar buttons
    // keep their short labels such as "2".
    Frame()->Router()->UpdateActions(Frame()->Router()->ActionsFor(ID_PLAY_MACRO_FIRST + 1));
    QStringList texts;
    for (QAction* action : Frame()->Router()->ActionsFor(ID_PLAY_MACRO_FIRST + 1))
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Macro: Logon"))) << texts.join(QLatin1Char('|')).toStdString();
    QStringList labels;
    for (QAction* action : Frame()->m_wndMacroBar->ButtonActions())
        labels << action->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("2"))) << "toolbar buttons keep their labels";
}

TEST_F(MacroCommandsInFrame, CommandsFollowTheRecordingSwitch) {
    // With no session window open, play stays disabled even for a macro that holds keystrokes.
    EXPECT_FALSE(Enabled(ID_PLAY_MACRO_FIRST + 1)) << "no session window is open";
    EXPECT_TRUE(Enabled(ID_MACRO_MANAGER));
    EXPECT_FALSE(Enabled(ID_STOP_RECORDING));
    EXPECT_FALSE(Enabled(ID_PAUSE_RECORDING));
    // While recording, the Manager and File New are disabled and Stop and Pause are enabled. Each
    // Pause dispatch flips the store's paused flag.
    theApp.m_macroRecording = 1;
    EXPECT_FALSE(Enabled(ID_MACRO_MANAGER));
    EXPECT_FALSE(Enabled(ID_FILE_NEW));
    EXPECT_TRUE(Enabled(ID_STOP_RECORDING));
    ASSERT_TRUE(Enabled(ID_PAUSE_RECORDING));
    Frame()->Router()->Dispatch(ID_PAUSE_RECORDING);
    EXPECT_TRUE(theApp.m_pMacro->m_recordingPaused);
    Frame()->Router()->Dispatch(ID_PAUSE_RECORDING);
    EXPECT_FALSE(theApp.m_pMacro->m_recordingPaused);
    theApp.m_macroRecording = 0;
    // g_disableMacroMgr disables the Manager even when nothing is recording. It is reset so the
    // following checks and tests see it off.
    g_disableMacroMgr = 1;
    EXPECT_FALSE(Enabled(ID_MACRO_MANAGER));
    g_disableMacroMgr = 0;
}

TEST_F(MacroCommandsInFrame, StopRecordingReportsAndReopensOnTheMacro) {
    for (const auto& [number, report] :
         {std::pair<int, const char*>{7, "User Macro 07 Set."},
          {3, "Sorry, no keystrokes were recorded.  This macro will not be saved."}}) {
        boxes.clear();
        // Macro 3 is created with no keystrokes, so stopping on it gives the "not saved" report.
        // Macro 7 has "c" from the profile.
        if (number == 3) theApp.m_pMacro->CreateMacro(MacroName(3))->number = 3;
        theApp.m_macroRecording = 1;
        theApp.m_pMacro->m_recordingPaused = true;
        Frame()->m_currentMacro = number;
        int openedOn = 0;
        // Records the row the reopened Macro Manager selected, as a one-based macro number, and
        // then closes it so Dispatch can return.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = qobject_cast<CDlgMacros*>(QApplication::activeModalWidget())) {
                openedOn =
                    static_cast<QListWidget*>(dialog->Control(CDlgMacros::IDC_MACRO_LIST))->currentRow() + 1;
                dialog->close();
            }
        });
        // Stopping turns recording off, clears the pause, shows exactly one box with the report,
        // and reopens the Manager on the stopped macro.
        Frame()->Router()->Dispatch(ID_STOP_RECORDING);
        EXPECT_EQ(theApp.m_macroRecording, 0);
        EXPECT_FALSE(theApp.m_pMacro->m_recordingPaused);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text.toStdString(), report);
        EXPECT_EQ(openedOn, number);
    }
    // From the menu it always starts on macro 1.
    DispatchClosingDialog(ID_MACRO_MANAGER);
    // The Manager opened from the menu sets the current macro to 1, even though the loop left it
    // at 3.
    EXPECT_EQ(Frame()->m_currentMacro, 1);
}

} // namespace
