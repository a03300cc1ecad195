// Qt key events as the key messages the key maps were made for: the Windows virtual-key code and the key
// flags (scan code in bits 0-7, the extended-key flag for the dedicated navigation keys, keypad Enter and
// slash and the right Ctrl and Alt keys, the repeat bit), and the Shift, Ctrl and Alt states.
#pragma once

#include "wintypes.h"

#include <Qt>

// VK_OEM codes of the punctuation keys (US layout).
constexpr UINT VK_OEM_1 = 0xBA;      // ;:
constexpr UINT VK_OEM_PLUS = 0xBB;   // =+
constexpr UINT VK_OEM_COMMA = 0xBC;  // ,<
constexpr UINT VK_OEM_MINUS = 0xBD;  // -_
constexpr UINT VK_OEM_PERIOD = 0xBE; // .>
constexpr UINT VK_OEM_2 = 0xBF;      // /?
constexpr UINT VK_OEM_3 = 0xC0;      // `~
constexpr UINT VK_OEM_4 = 0xDB;      // [{
constexpr UINT VK_OEM_5 = 0xDC;      // \|
constexpr UINT VK_OEM_6 = 0xDD;      // ]}
constexpr UINT VK_OEM_7 = 0xDE;      // '"

// What a key event carries. The native codes are those of the X11 platform (keycode = evdev code + 8 and
// the keysym); 0 when the platform gives none, as the offscreen platform and synthetic events do.
struct struct_key_event {
    int qtKey = 0;
    Qt::KeyboardModifiers modifiers;
    unsigned nativeScanCode = 0;
    unsigned nativeVirtualKey = 0;
    bool autoRepeat = false;
    bool release = false;
};

struct struct_key_message {
    UINT virtualKey = 0; // 0: a key the maps cannot name
    UINT keyFlags = 0;   // scan code | KF_EXTENDED | KF_REPEAT | KF_UP
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

struct_key_message TranslateKeyEvent(const struct_key_event& event);

// The character a key with Ctrl held gives: letters and @ [ \ ] ^ _ become control codes 1-31, anything
// else none (0). Without Ctrl (or with Ctrl and Alt, the AltGr of some keyboards) the character itself.
unsigned CharacterWithModifiers(unsigned character, bool ctrl, bool alt);
