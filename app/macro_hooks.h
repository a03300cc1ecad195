// What a session view asks of the keystroke-macro store: recording the functions and characters it
// performs, playing a macro, resuming a replay that waited for the host, and dropping a recording that a
// closing window cut short. The macro subsystem installs these; without them nothing is recorded or played.
#pragma once

#include <functional>

class CVardaView;

struct struct_session_macro_hooks {
    std::function<void(int macro, char character, int function, bool literal)> recordKeystroke;
    std::function<void(int number)> playMacro;
    std::function<void(CVardaView* view)> resumePlay;
    std::function<void(int number)> deleteMacro;
    // Removes the "Macro Recording!" indicator when it is shown.
    std::function<void()> closeRecordingIndicator;
};

extern struct_session_macro_hooks g_sessionMacroHooks;
