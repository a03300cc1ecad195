// Qt key events as key messages, and what the default key maps make of them.
#include "key_translate.h"

#include "key_maps.h"
#include "virtual_keys.h"

#include <gtest/gtest.h>

namespace {

// Builds an event with no native data by default. The scan code and keysym are given only where
// the translation depends on them.
struct_key_event Key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, unsigned scan = 0,
                     unsigned keysym = 0) {
    struct_key_event e;
    e.qtKey = qtKey;
    e.modifiers = modifiers;
    e.nativeScanCode = scan;
    e.nativeVirtualKey = keysym;
    return e;
}

// The low byte of keyFlags carries the scan code. The keypad modifier clears the extended flag on
// keys that otherwise have it, such as End and Delete, and sets it for keypad Enter and divide.
TEST(KeyTranslate, VirtualKeysScanCodesAndExtendedFlag) {
    struct Case {
        struct_key_event event;
        UINT vk;
        UINT scan;
        bool extended;
    } cases[] = {
        {Key(Qt::Key_End), VK_END, 0x4F, true},
        {Key(Qt::Key_End, Qt::KeypadModifier), VK_END, 0x4F, false},
        {Key(Qt::Key_1, Qt::KeypadModifier), VK_NUMPAD1, 0x4F, false},
        {Key(Qt::Key_1), '1', 0x02, false},
        {Key(Qt::Key_Exclam, Qt::ShiftModifier), '1', 0x02, false},
        {Key(Qt::Key_Return), VK_RETURN, 0x1C, false},
        {Key(Qt::Key_Enter, Qt::KeypadModifier), VK_RETURN, 0x1C, true},
        {Key(Qt::Key_Plus, Qt::KeypadModifier), VK_ADD, 0x4E, false},
        {Key(Qt::Key_Plus, Qt::ShiftModifier), VK_OEM_PLUS, 0x0D, false},
        {Key(Qt::Key_Slash, Qt::KeypadModifier), VK_DIVIDE, 0x35, true},
        {Key(Qt::Key_Asterisk, Qt::KeypadModifier), VK_MULTIPLY, 0x37, false},
        {Key(Qt::Key_Clear, Qt::KeypadModifier), VK_CLEAR, 0x4C, false},
        {Key(Qt::Key_Delete), VK_DELETE, 0x53, true},
        {Key(Qt::Key_Delete, Qt::KeypadModifier), VK_DELETE, 0x53, false},
        {Key(Qt::Key_Backtab, Qt::ShiftModifier), VK_TAB, 0x0F, false},
        {Key(Qt::Key_F1), VK_F1, 0x3B, false},
        {Key(Qt::Key_F12), VK_F12, 0x58, false},
        {Key(Qt::Key_A, Qt::ControlModifier), 'A', 0x1E, false},
        {Key(Qt::Key_Control), VK_CONTROL, 0x1D, false},
        {Key(Qt::Key_Control, Qt::NoModifier, 0, 0xFFE4), VK_CONTROL, 0x1D, true},
        {Key(Qt::Key_Control, Qt::NoModifier, 105), VK_CONTROL, 0x1D, true},
        {Key(Qt::Key_NumLock), VK_NUMLOCK, 0x45, true},
        {Key(Qt::Key_Pause), VK_PAUSE, 0x45, false},
        // X11 keycode of the key left of 1 (evdev 41 + 8), whatever it types on this layout.
        {Key(Qt::Key_twosuperior, Qt::NoModifier, 49), VK_OEM_3, 0x29, false},
    };
    // Each failure prints the Qt key in hex so the failing row can be found.
    for (const Case& c : cases) {
        struct_key_message m = TranslateKeyEvent(c.event);
        EXPECT_EQ(m.virtualKey, c.vk) << std::hex << c.event.qtKey;
        EXPECT_EQ(m.keyFlags & 0xFF, c.scan) << std::hex << c.event.qtKey;
        EXPECT_EQ((m.keyFlags & KF_EXTENDED) != 0, c.extended) << std::hex << c.event.qtKey;
    }
}

// Auto-repeat sets KF_REPEAT. A release clears the ctrl state even though the event's modifiers
// still report Ctrl.
TEST(KeyTranslate, RepeatReleaseAndModifierStates) {
    struct_key_event e = Key(Qt::Key_Control, Qt::ControlModifier);
    e.autoRepeat = true;
    struct_key_message m = TranslateKeyEvent(e);
    EXPECT_TRUE(m.keyFlags & KF_REPEAT);
    EXPECT_TRUE(m.ctrl);
    e = Key(Qt::Key_Control, Qt::ControlModifier);
    e.release = true;
    m = TranslateKeyEvent(e);
    EXPECT_FALSE(m.ctrl) << "a released Ctrl is no longer down";
    EXPECT_TRUE(m.keyFlags & KF_UP);
    m = TranslateKeyEvent(Key(Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier));
    EXPECT_TRUE(m.shift && m.alt && !m.ctrl);
    EXPECT_TRUE(m.keyFlags & KF_ALTDOWN);
}

// Ctrl masks a letter or '[' to its control code: 'a' (0x61) gives 1 and '[' (0x5B) gives 27. A
// digit gives 0, and Ctrl together with Alt leaves the character unchanged.
TEST(KeyTranslate, ControlCharacters) {
    EXPECT_EQ(CharacterWithModifiers('a', true, false), 1u);
    EXPECT_EQ(CharacterWithModifiers('[', true, false), 27u);
    EXPECT_EQ(CharacterWithModifiers('1', true, false), 0u);
    EXPECT_EQ(CharacterWithModifiers('a', false, false), static_cast<unsigned>('a'));
    EXPECT_EQ(CharacterWithModifiers('@', true, true), static_cast<unsigned>('@')) << "AltGr";
}

// Each test reloads every default key map so that changes left by other tests cannot affect the
// lookups.
class KeyMapsThroughQt : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int i = 0; i < KEYMAP_COUNT; ++i) {
            g_keyMaps[i].clear();
            LoadDefaultKeyMap(i);
        }
    }
    // Passes the translated virtual key, flags and modifier states straight to the map lookup, the
    // same path a real key event takes.
    static int Lookup(const struct_key_event& e, int map) {
        struct_key_message m = TranslateKeyEvent(e);
        return LookupKeyFunction(m.virtualKey, m.keyFlags, map, m.shift, m.ctrl, m.alt);
    }
};

TEST_F(KeyMapsThroughQt, DedicatedAndKeypadKeysReachTheirBindings) {
    EXPECT_EQ(Lookup(Key(Qt::Key_End), KEYMAP_T27), TF_END_OF_LINE);
    EXPECT_EQ(Lookup(Key(Qt::Key_End, Qt::KeypadModifier), KEYMAP_T27), TF_NONE) << "NumPad 1 is unmapped";
    // Keypad 1 and keypad End translate to the same virtual key, so with Ctrl both reach PA01 in
    // the 3270 map.
    EXPECT_EQ(Lookup(Key(Qt::Key_1, Qt::KeypadModifier | Qt::ControlModifier), KEYMAP_IBM3270), TF_PA01);
    EXPECT_EQ(Lookup(Key(Qt::Key_End, Qt::KeypadModifier | Qt::ControlModifier), KEYMAP_IBM3270), TF_PA01);
    EXPECT_EQ(Lookup(Key(Qt::Key_Plus, Qt::KeypadModifier), KEYMAP_T27), TF_XMIT);
    EXPECT_EQ(Lookup(Key(Qt::Key_Plus, Qt::KeypadModifier), KEYMAP_IBM5250), TF_FIELD_EXIT);
    EXPECT_EQ(Lookup(Key(Qt::Key_Return), KEYMAP_IBM3270), TF_XMIT);
    EXPECT_EQ(Lookup(Key(Qt::Key_Return, Qt::ShiftModifier), KEYMAP_T27), TF_XMIT);
    EXPECT_EQ(Lookup(Key(Qt::Key_F3, Qt::ShiftModifier), KEYMAP_IBM3270), TF_PF15);
    EXPECT_EQ(Lookup(Key(Qt::Key_Backtab, Qt::ShiftModifier), KEYMAP_T27), TF_BACK_TAB);
    EXPECT_EQ(Lookup(Key(Qt::Key_PageUp), KEYMAP_IBM5250), TF_ROLL_DOWN);
}

// A left Ctrl release alone means Reset in the 5250 map. The right Ctrl, marked extended by its
// keysym and scan code, maps to nothing.
TEST_F(KeyMapsThroughQt, LoneControlReleasesByHand) {
    struct_key_event left = Key(Qt::Key_Control, Qt::ControlModifier);
    left.release = true;
    EXPECT_EQ(Lookup(left, KEYMAP_IBM5250), TF_RESET);
    struct_key_event right = Key(Qt::Key_Control, Qt::ControlModifier, 105, 0xFFE4);
    right.release = true;
    EXPECT_EQ(Lookup(right, KEYMAP_IBM5250), TF_NONE);
}

} // namespace
