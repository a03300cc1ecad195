// Keys bound to macros and characters composed by the input method, in a real session view against the
// scripted host: what the screen shows, what a recording holds and what its replay does.
#include "session_fixture.h"

#include "key_maps.h"
#include "macro.h"
#include "mainframe.h"
#include "virtual_keys.h"

#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>

namespace {

using namespace sessiontest;

class ViewKeys : public SessionView {
  protected:
    void TearDown() override {
        theApp.m_macroRecording = 0;
        g_keyMaps[KEYMAP_T27].clear();
        LoadDefaultKeyMap(KEYMAP_T27);
        SessionView::TearDown();
    }

    // A T27 session on a blank screen; the host only negotiates.
    CVardaView* OpenT27(TestHost& host) {
        host.negotiate().start();
        CVardaView* view = OpenWithDialog(host.port(), "Unisys T27");
        EXPECT_TRUE(view && view->m_connected) << host.scriptError();
        return view && view->m_connected ? view : nullptr;
    }

    // A macro as the profile holds it ("@Right@@Right@", "ab@Bogus@").
    struct_macro_record* Define(int number, const std::string& keystrokeText) {
        CMacro* store = theApp.m_pMacro;
        struct_macro_record parsed;
        EXPECT_TRUE(store->ParseMacroText(";;;;;" + keystrokeText, &parsed));
        store->DeleteMacro(number);
        struct_macro_record* record = store->CreateMacro(MacroName(number));
        record->number = number;
        record->keystrokes = parsed.keystrokes;
        return record;
    }

    // The keystrokes of a macro: characters as themselves, functions as <code>.
    std::string Keys(int number) {
        const struct_macro_record* record = theApp.m_pMacro->FindByNumber(number);
        if (!record) return "<no macro>";
        std::string text;
        for (const struct_macro_keystroke& k : record->keystrokes)
            text += k.literal ? std::string(1, k.character) : "<" + std::to_string(k.function) + ">";
        return text;
    }

    static void Bind(int keyCode, enum_term_func function) { g_keyMaps[KEYMAP_T27][keyCode] = function; }

    void StartRecording(int number) {
        theApp.m_pMacro->DeleteMacro(number);
        theApp.m_pMacro->CreateMacro(MacroName(number));
        theApp.m_pMacro->SetNumberByName(MacroName(number), number);
        Frame()->m_currentMacro = number;
        theApp.m_macroRecording = 1;
    }

    static void Commit(CVardaView* view, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(view, &event);
    }
};

// Delete Character and Toggle Insert are refused for a Ctrl key held on them, not for the functions a
// macro performs that a Ctrl+digit started.
TEST_F(ViewKeys, MacroOnCtrlDigitPerformsDeleteAndToggleInsert) {
    TestHost host;
    CVardaView* view = OpenT27(host);
    ASSERT_TRUE(view);
    const int slot = view->m_slot;
    theApp.m_uppercaseInput = 0;
    Bind(KEYCODE_CTRL + '1', TF_USER_MACRO01);
    Bind(KEYCODE_CTRL + '2', TF_USER_MACRO02);
    Bind(KEYCODE_CTRL + VK_DELETE, TF_DELETE);
    Define(1, "@Delete@");
    Define(2, "@ToggleInsert@");

    SetScreenCursor(slot, 240);
    QTest::keyClicks(view, "XYZ");
    SetScreenCursor(slot, 240);
    QTest::keyClick(view, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(Screen(view, 240, 3), "YZ ") << "the macro deletes the character at the cursor";
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Screen(view, 240, 3), "YZ ") << "Ctrl+Delete itself still deletes nothing";

    const int insert = GetInsertMode(slot);
    QTest::keyClick(view, Qt::Key_2, Qt::ControlModifier);
    EXPECT_NE(GetInsertMode(slot), insert) << "the macro toggles insert mode";
    QTest::keyClick(view, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(GetInsertMode(slot), insert);
}

// A macro key pressed while recording is stored once, as its user-macro function: the replay moves the
// cursor as far as the recording did.
TEST_F(ViewKeys, MacroKeyRecordedIntoAMacroReplaysOnce) {
    TestHost host;
    CVardaView* view = OpenT27(host);
    ASSERT_TRUE(view);
    const int slot = view->m_slot;
    Bind(VK_F1, TF_USER_MACRO01);
    Define(1, "@Right@@Right@");

    SetScreenCursor(slot, 160);
    StartRecording(2);
    QTest::keyClick(view, Qt::Key_F1);
    theApp.m_macroRecording = 0;
    EXPECT_EQ(GetScreenCursor(slot), 162) << "the key moved two cells";
    EXPECT_EQ(Keys(2), "<" + std::to_string(TF_USER_MACRO01) + ">") << "the macro key, once";

    SetScreenCursor(slot, 160);
    theApp.m_pMacro->PlayMacro(2);
    EXPECT_EQ(GetScreenCursor(slot), 162) << "the replay moves two cells too";
}

// A key bound to a macro types nothing of its own, whatever the macro's last keystroke was.
TEST_F(ViewKeys, CharacterKeyBoundToAMacroTypesOnlyTheMacro) {
    for (const char* macro : {"ab@Bogus@", "ab@None@", "ab", "ab@Right@"}) {
        TestHost host;
        CVardaView* view = OpenT27(host);
        ASSERT_TRUE(view);
        const int slot = view->m_slot;
        theApp.m_uppercaseInput = 0;
        Bind(VK_NUMPAD5, TF_USER_MACRO03);
        Define(3, macro);
        SetScreenCursor(slot, 80);
        QTest::keyClick(view, Qt::Key_5, Qt::KeypadModifier);
        EXPECT_EQ(Screen(view, 80, 3), "ab ") << macro;
        view->CloseFrame();
        ASSERT_TRUE(WaitUntil([&] { return m_opened.isNull(); }));
    }
}

// Characters the input method composes (dead keys, compose sequences) are typed and recorded as those of
// a key; what a session cannot carry is refused as from a key.
TEST_F(ViewKeys, ComposedCharactersAreTypedAndRecorded) {
    TestHost host;
    CVardaView* view = OpenT27(host);
    ASSERT_TRUE(view);
    const int slot = view->m_slot;
    theApp.m_uppercaseInput = 0;

    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(view, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool()) << "the desktop's input method reaches the view";

    SetScreenCursor(slot, 80);
    StartRecording(4);
    // A key the map performs comes before: its character suppression must not swallow the composition.
    QTest::keyClick(view, Qt::Key_Tab);
    SetScreenCursor(slot, 80);
    Commit(view, QString::fromUtf8("\xC3\xA9"));     // é
    Commit(view, QStringLiteral("'"));               // the apostrophe of a US-International dead key
    Commit(view, QString::fromUtf8("\xE2\x82\xAC")); // the euro sign: beyond 255
    Commit(view, QString::fromUtf8("\xC3\xBC"));     // ü
    theApp.m_macroRecording = 0;
    EXPECT_EQ(Screen(view, 80, 4), "\xE9'\xFC ");
    EXPECT_EQ(Keys(4), "<" + std::to_string(TF_TAB) + ">\xE9'\xFC");

    theApp.m_uppercaseInput = 1;
    SetScreenCursor(slot, 160);
    Commit(view, QString::fromUtf8("\xC3\xA9"));
    EXPECT_EQ(Screen(view, 160, 1), "\xC9") << "upper-cased as typed input is";
}

} // namespace
