// What the Macro Manager's buttons and the main frame's recording commands do to the store, without a
// window: the dialog and the frame ask their questions and show their notices through MacroPrompts.
#pragma once

#include "macro.h"

#include <functional>
#include <string>

constexpr int MACRO_DESCRIPTION_EDIT_MAX = 48; // what the Macro Manager lets a user type

extern const char* const MACRO_EMPTY_DESCRIPTION; // "(empty)"

struct MacroPrompts {
    std::function<bool(const std::string& question)> askYesNo; // true for Yes
    std::function<void(const std::string& text)> tell;
};

// How the Macro Manager shows macro number: its description and which controls are live.
struct MacroManagerState {
    std::string description;
    bool descriptionWritable = false;
    bool clearEnabled = false;
    bool playEnabled = false;
};
MacroManagerState MacroManagerStateOf(CMacro& store, int number);

// Play: replays macro number in the active view, or tells that there is none.
void PlayMacroOrTell(CMacro& store, int number, const MacroPrompts& prompts);
// Clear: after the user agreed, removes macro number.
void ClearMacroAfterAsking(CMacro& store, int number, const MacroPrompts& prompts);
// Record: readies macro number for a recording (over the old keystrokes only after the user agreed) and
// says so; false when the user declined. Recording itself is switched on by the caller.
bool PrepareMacroRecording(CMacro& store, int number, const MacroPrompts& prompts);
// Stop Recording: ends the pause and gives the report, "User Macro 07 Set." or that nothing was recorded.
std::string FinishMacroRecording(CMacro& store, int number);
