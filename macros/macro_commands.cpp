/*
 * Implements the Macro Manager's buttons and the frame's recording commands as plain functions
 * over a CMacro store, sending every question and notice through the caller's MacroPrompts. A
 * record counts as empty when it has no keystrokes, even if it exists. PrepareMacroRecording runs
 * before recording is switched on and FinishMacroRecording after it stops; both leave
 * m_recordingPaused false.
 */
#include "macro_commands.h"

const char* const MACRO_EMPTY_DESCRIPTION = "(empty)";

namespace {

const char* const kWipeQuestion = "Do you really want to wipe out this macro?";
const char* const kNewDescription = "New Macro - Enter Your Own Description!";

} // namespace

MacroManagerState MacroManagerStateOf(CMacro& store, int number) {
    MacroManagerState state;
    // An existing record with no keystrokes is shown as "(empty)", with the edit, Clear and Play
    // all off.
    if (store.HasKeystrokes(number)) {
        state.description = store.GetDescription(number);
        state.descriptionWritable = state.clearEnabled = state.playEnabled = true;
    } else {
        state.description = MACRO_EMPTY_DESCRIPTION;
    }
    return state;
}

void PlayMacroOrTell(CMacro& store, int number, const MacroPrompts& prompts) {
    // Exists, not HasKeystrokes: an empty record still gets a replay, which performs nothing.
    if (store.Exists(number))
        store.PlayMacro(number);
    else
        prompts.tell("Sorry, this macro was either cleared or never recorded!");
}

void ClearMacroAfterAsking(CMacro& store, int number, const MacroPrompts& prompts) {
    if (!prompts.askYesNo(kWipeQuestion)) return;
    // ClearMacro empties the keystrokes and re-arms the full notice. DeleteMacro then erases the
    // first record with that number.
    store.ClearMacro(number);
    store.DeleteMacro(number);
}

bool PrepareMacroRecording(CMacro& store, int number, const MacroPrompts& prompts) {
    std::string message;
    // Recording over a macro keeps its record and only resets the keystrokes and the description.
    if (store.HasKeystrokes(number)) {
        if (!prompts.askYesNo(kWipeQuestion)) {
            prompts.tell("Macro recording was cancelled.");
            return false;
        }
        store.ClearMacro(number);
        store.SetDescription(number, kNewDescription);
        message = "You are now recording over your old macro.";
    } else {
        const std::string name = MacroName(number);
        // CreateMacro gives the new record number 1, so it is found again by name to set its
        // description and real number.
        store.CreateMacro(name);
        store.SetDescriptionByName(name, kNewDescription);
        store.SetNumberByName(name, number);
        message = "You are now recording a brand new macro.";
    }
    prompts.tell(message);
    store.m_recordingPaused = false;
    return true;
}

std::string FinishMacroRecording(CMacro& store, int number) {
    store.m_recordingPaused = false;
    if (store.HasKeystrokes(number)) return MacroSetText(number);
    return "Sorry, no keystrokes were recorded.  This macro will not be saved.";
}
