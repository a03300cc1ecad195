/*
 * Turns a Qt key event into a Windows-style key message by searching tables in a fixed order. The
 * order is: numeric-pad rows (only when Qt sets the keypad modifier), then the main non-character
 * keys, then F1 to F24 by arithmetic, then main-block keys by physical evdev code or else by the
 * character typed. Modifier keys are then told apart as left or right and given their own down
 * state. Last, the flags word is built from the scan code and the extended, Alt, repeat and up
 * bits. CharacterWithModifiers separately maps a character typed with Ctrl to a control code.
 */
#include "key_translate.h"

#include "virtual_keys.h"

namespace {

constexpr UINT kVkLeftWin = 0x5B;
constexpr UINT kVkApps = 0x5D;

// X11 keysyms and evdev keycodes that tell the right-hand modifier keys from the left ones.
constexpr unsigned kXkShiftR = 0xFFE2, kXkControlR = 0xFFE4, kXkAltR = 0xFFEA;
constexpr unsigned kEvdevOffset = 8;
// Compared after adding kEvdevOffset, since the native scan code is the X11 keycode, which is the
// evdev code plus 8.
constexpr unsigned kEvdevRightShift = 54, kEvdevRightCtrl = 97, kEvdevRightAlt = 100;

struct key_row {
    int qtKey;
    UINT vk;
    BYTE scan;
    bool extended;
};

// Keys away from the numeric pad.
const key_row kMainKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE, 0x01, false},
    {Qt::Key_Tab, VK_TAB, 0x0F, false},
    {Qt::Key_Backtab, VK_TAB, 0x0F, false},
    {Qt::Key_Backspace, VK_BACK, 0x0E, false},
    {Qt::Key_Return, VK_RETURN, 0x1C, false},
    {Qt::Key_Enter, VK_RETURN, 0x1C, true},
    {Qt::Key_Insert, VK_INSERT, 0x52, true},
    {Qt::Key_Delete, VK_DELETE, 0x53, true},
    {Qt::Key_Pause, VK_PAUSE, 0x45, false},
    {Qt::Key_Print, VK_SNAPSHOT, 0x37, true},
    {Qt::Key_Clear, VK_CLEAR, 0x4C, false},
    {Qt::Key_Home, VK_HOME, 0x47, true},
    {Qt::Key_End, VK_END, 0x4F, true},
    {Qt::Key_Left, VK_LEFT, 0x4B, true},
    {Qt::Key_Up, VK_UP, 0x48, true},
    {Qt::Key_Right, VK_RIGHT, 0x4D, true},
    {Qt::Key_Down, VK_DOWN, 0x50, true},
    {Qt::Key_PageUp, VK_PRIOR, 0x49, true},
    {Qt::Key_PageDown, VK_NEXT, 0x51, true},
    {Qt::Key_Shift, VK_SHIFT, 0x2A, false},
    {Qt::Key_Control, VK_CONTROL, 0x1D, false},
    {Qt::Key_Alt, VK_MENU, 0x38, false},
    {Qt::Key_AltGr, VK_MENU, 0x38, true},
    {Qt::Key_Meta, kVkLeftWin, 0x5B, true},
    {Qt::Key_Super_L, kVkLeftWin, 0x5B, true},
    {Qt::Key_Menu, kVkApps, 0x5D, true},
    {Qt::Key_CapsLock, VK_CAPITAL, 0x3A, false},
    {Qt::Key_NumLock, VK_NUMLOCK, 0x45, true},
    {Qt::Key_ScrollLock, VK_SCROLL, 0x46, false},
    {Qt::Key_Space, VK_SPACE, 0x39, false},
};

// Keys of the numeric pad (Qt marks them with the keypad modifier): with Num Lock on they give the digits,
// with it off the editing keys, which then come without the extended flag.
const key_row kPadKeys[] = {
    {Qt::Key_0, VK_NUMPAD0, 0x52, false},      {Qt::Key_1, VK_NUMPAD1, 0x4F, false},
    {Qt::Key_2, VK_NUMPAD2, 0x50, false},      {Qt::Key_3, VK_NUMPAD3, 0x51, false},
    {Qt::Key_4, VK_NUMPAD4, 0x4B, false},      {Qt::Key_5, VK_NUMPAD5, 0x4C, false},
    {Qt::Key_6, VK_NUMPAD6, 0x4D, false},      {Qt::Key_7, VK_NUMPAD7, 0x47, false},
    {Qt::Key_8, VK_NUMPAD8, 0x48, false},      {Qt::Key_9, VK_NUMPAD9, 0x49, false},
    {Qt::Key_Period, VK_DECIMAL, 0x53, false}, {Qt::Key_Comma, VK_DECIMAL, 0x53, false},
    {Qt::Key_Insert, VK_INSERT, 0x52, false},  {Qt::Key_End, VK_END, 0x4F, false},
    {Qt::Key_Down, VK_DOWN, 0x50, false},      {Qt::Key_PageDown, VK_NEXT, 0x51, false},
    {Qt::Key_Left, VK_LEFT, 0x4B, false},      {Qt::Key_Clear, VK_CLEAR, 0x4C, false},
    {Qt::Key_Right, VK_RIGHT, 0x4D, false},    {Qt::Key_Home, VK_HOME, 0x47, false},
    {Qt::Key_Up, VK_UP, 0x48, false},          {Qt::Key_PageUp, VK_PRIOR, 0x49, false},
    {Qt::Key_Delete, VK_DELETE, 0x53, false},  {Qt::Key_Enter, VK_RETURN, 0x1C, true},
    {Qt::Key_Return, VK_RETURN, 0x1C, true},   {Qt::Key_Plus, VK_ADD, 0x4E, false},
    {Qt::Key_Minus, VK_SUBTRACT, 0x4A, false}, {Qt::Key_Asterisk, VK_MULTIPLY, 0x37, false},
    {Qt::Key_Slash, VK_DIVIDE, 0x35, true},
};

// The keys of the main block by scan code (US layout): what a physical key is, whatever it types.
struct scan_row {
    BYTE scan;
    UINT vk;
};
// Serves both directions: evdev code to key in TranslateKeyEvent, and key to scan code in
// scan_of_vk.
const scan_row kScanKeys[] = {
    {0x02, '1'},           {0x03, '2'},         {0x04, '3'},      {0x05, '4'},      {0x06, '5'},
    {0x07, '6'},           {0x08, '7'},         {0x09, '8'},      {0x0A, '9'},      {0x0B, '0'},
    {0x0C, VK_OEM_MINUS},  {0x0D, VK_OEM_PLUS}, {0x10, 'Q'},      {0x11, 'W'},      {0x12, 'E'},
    {0x13, 'R'},           {0x14, 'T'},         {0x15, 'Y'},      {0x16, 'U'},      {0x17, 'I'},
    {0x18, 'O'},           {0x19, 'P'},         {0x1A, VK_OEM_4}, {0x1B, VK_OEM_6}, {0x1E, 'A'},
    {0x1F, 'S'},           {0x20, 'D'},         {0x21, 'F'},      {0x22, 'G'},      {0x23, 'H'},
    {0x24, 'J'},           {0x25, 'K'},         {0x26, 'L'},      {0x27, VK_OEM_1}, {0x28, VK_OEM_7},
    {0x29, VK_OEM_3},      {0x2B, VK_OEM_5},    {0x2C, 'Z'},      {0x2D, 'X'},      {0x2E, 'C'},
    {0x2F, 'V'},           {0x30, 'B'},         {0x31, 'N'},      {0x32, 'M'},      {0x33, VK_OEM_COMMA},
    {0x34, VK_OEM_PERIOD}, {0x35, VK_OEM_2},
};

// Characters of the main block by the key that types them on a US keyboard, shifted or not.
struct char_row {
    char character;
    UINT vk;
};
// Shifted and unshifted characters share one key. The lookup works because Qt's key code for a
// printable ASCII character equals its character code.
const char_row kSymbolKeys[] = {
    {'!', '1'},          {'@', '2'},           {'#', '3'},           {'$', '4'},         {'%', '5'},
    {'^', '6'},          {'&', '7'},           {'*', '8'},           {'(', '9'},         {')', '0'},
    {'-', VK_OEM_MINUS}, {'_', VK_OEM_MINUS},  {'=', VK_OEM_PLUS},   {'+', VK_OEM_PLUS}, {'[', VK_OEM_4},
    {'{', VK_OEM_4},     {']', VK_OEM_6},      {'}', VK_OEM_6},      {'\\', VK_OEM_5},   {'|', VK_OEM_5},
    {';', VK_OEM_1},     {':', VK_OEM_1},      {'\'', VK_OEM_7},     {'"', VK_OEM_7},    {',', VK_OEM_COMMA},
    {'<', VK_OEM_COMMA}, {'.', VK_OEM_PERIOD}, {'>', VK_OEM_PERIOD}, {'/', VK_OEM_2},    {'?', VK_OEM_2},
    {'`', VK_OEM_3},     {'~', VK_OEM_3},
};

// Returns the first row's scan code for the key. A key without a row, including 0 for an unnamed
// key, gives 0.
BYTE scan_of_vk(UINT vk) {
    for (const scan_row& row : kScanKeys)
        if (row.vk == vk) return row.scan;
    return 0;
}

// With no native codes (both 0), neither test matches, so the key counts as the left-hand one.
bool is_right_hand(const struct_key_event& e, unsigned keysym, unsigned evdev) {
    return e.nativeVirtualKey == keysym || e.nativeScanCode == evdev + kEvdevOffset;
}

} // namespace

struct_key_message TranslateKeyEvent(const struct_key_event& e) {
    struct_key_message m;
    // These are the states from the event's modifiers. For a modifier key itself they are replaced
    // further down.
    m.shift = e.modifiers.testFlag(Qt::ShiftModifier);
    m.ctrl = e.modifiers.testFlag(Qt::ControlModifier);
    m.alt = e.modifiers.testFlag(Qt::AltModifier);

    BYTE scan = 0;
    bool extended = false;
    bool found = false;
    // The pad table is searched first so that pad keys such as Home get its non-extended rows. A
    // keypad key missing there falls through to the main table.
    if (e.modifiers.testFlag(Qt::KeypadModifier)) {
        for (const key_row& row : kPadKeys) {
            if (row.qtKey == e.qtKey) {
                m.virtualKey = row.vk, scan = row.scan, extended = row.extended, found = true;
                break;
            }
        }
    }
    if (!found) {
        for (const key_row& row : kMainKeys) {
            if (row.qtKey == e.qtKey) {
                m.virtualKey = row.vk, scan = row.scan, extended = row.extended, found = true;
                break;
            }
        }
    }
    if (!found && e.qtKey >= Qt::Key_F1 && e.qtKey <= Qt::Key_F24) {
        int n = e.qtKey - Qt::Key_F1;
        m.virtualKey = static_cast<UINT>(VK_F1 + n);
        // Examples: F1 gives 0x3B and F10 gives 0x44. F11 gives 0x57 and F12 gives 0x58. F13 gives
        // 0x64, F23 gives 0x6E, and F24 gives 0x76.
        scan = static_cast<BYTE>(n < 10   ? 0x3B + n
                                 : n < 12 ? 0x57 + (n - 10)
                                 : n < 23 ? 0x64 + (n - 12)
                                          : 0x76);
        found = true;
    }
    if (!found) {
        // A key of the main block: by its physical key when the platform says which, else by what it typed.
        unsigned evdev = e.nativeScanCode >= kEvdevOffset ? e.nativeScanCode - kEvdevOffset : 0;
        if (evdev > 0 && evdev < 0x80) {
            for (const scan_row& row : kScanKeys)
                if (row.scan == evdev) m.virtualKey = row.vk, scan = row.scan, found = true;
        }
        if (!found) {
            if ((e.qtKey >= Qt::Key_A && e.qtKey <= Qt::Key_Z) ||
                (e.qtKey >= Qt::Key_0 && e.qtKey <= Qt::Key_9)) {
                // Qt's codes for A-Z and 0-9 equal their ASCII codes, and so do the Windows
                // virtual-key codes for those keys.
                m.virtualKey = static_cast<UINT>(e.qtKey);
            } else {
                for (const char_row& row : kSymbolKeys)
                    if (e.qtKey == static_cast<unsigned char>(row.character)) m.virtualKey = row.vk;
            }
            // The scan code is the US position of the key: a letter typed on another layout gets
            // the scan code of its US key.
            scan = scan_of_vk(m.virtualKey);
        }
    }

    // A modifier key's own state follows the press or release, whatever the event's modifiers say.
    // Pressing Ctrl sets ctrl, and releasing it clears ctrl.
    switch (m.virtualKey) {
    case VK_CONTROL:
        if (is_right_hand(e, kXkControlR, kEvdevRightCtrl)) extended = true;
        m.ctrl = !e.release;
        break;
    case VK_SHIFT:
        // Right Shift is told by its own scan code 0x36, not by the extended flag.
        if (is_right_hand(e, kXkShiftR, kEvdevRightShift)) scan = 0x36;
        m.shift = !e.release;
        break;
    case VK_MENU:
        if (is_right_hand(e, kXkAltR, kEvdevRightAlt)) extended = true;
        m.alt = !e.release;
        break;
    default: break;
    }

    m.keyFlags = scan;
    if (extended) m.keyFlags |= KF_EXTENDED;
    // Tested after the switch, so the release of Alt itself carries no KF_ALTDOWN.
    if (m.alt) m.keyFlags |= KF_ALTDOWN;
    if (e.autoRepeat) m.keyFlags |= KF_REPEAT;
    // A release always comes from a key that was down.
    if (e.release) m.keyFlags |= KF_REPEAT | KF_UP;
    return m;
}

unsigned CharacterWithModifiers(unsigned c, bool ctrl, bool alt) {
    // Ctrl together with Alt leaves the character as it is, and so does no Ctrl at all.
    if (!ctrl || alt) return c;
    // Examples: 'c' (0x63) and 'C' (0x43) both give 3, '[' (0x5B) gives 27, and '_' (0x5F) gives
    // 31. Uppercase letters pass through the '@' to '_' range.
    if ((c >= 'a' && c <= 'z') || (c >= '@' && c <= '_')) return c & 0x1F;
    // Any other character with Ctrl, such as '1' or '{', gives 0.
    return 0;
}
