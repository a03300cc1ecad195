// Replaying a macro into a session view, with the wait for the host after a transmitting function and one
// level of nested replay for the user-macro functions a macro holds.
#include "macro.h"

#include "engine.h"

#include <algorithm>

namespace {

bool waits_for_host(int function) {
    return function == TF_SPECIFY || function == TF_XMIT || function == TF_XMIT_LINE;
}

} // namespace

CMacroTarget::~CMacroTarget() {
    for (CMacroReplayFrame* frame = m_replayFrames; frame; frame = frame->outerInView)
        frame->alive = false;
}

void CMacro::PlayMacro(int number) {
    struct_macro_record* record = FindByNumber(number);
    const int held = record ? static_cast<int>(record->keystrokes.size()) : 0;
    if (m_replayFrame && m_replayFrame->alive) {
        // A user-macro function met during a replay: the macro plays next in the same view, and the
        // replay then goes on after that function. A nested replay starts nothing, and no macro starts
        // itself, so two macros that call each other end.
        CMacroTarget* view = m_replayFrame->view;
        if (view->m_macroOuterNumber != 0 || number == view->m_macroNumber) return;
        view->m_macroOuterNumber = view->m_macroNumber;
        view->m_macroOuterStep = view->m_macroStep;
        view->m_macroOuterEnd = view->m_macroEnd;
        view->m_macroNumber = number;
        view->m_macroStep = 0;
        view->m_macroEnd = held;
        return;
    }
    CMacroTarget* view = m_activeTarget ? m_activeTarget() : nullptr;
    if (!view) return;
    view->m_macroWaiting = 0;
    view->m_macroStep = 0;
    view->m_macroNumber = number;
    // The replay covers the keystrokes held now; those recorded while it runs (a key bound to the macro
    // being recorded) are not replayed, so it cannot feed itself.
    view->m_macroEnd = held;
    view->m_macroOuterNumber = 0;
    view->m_macroOuterStep = 0;
    view->m_macroOuterEnd = 0;
    ResumePlay(view);
}

void CMacro::ResumePlay(CMacroTarget* view) {
    if (!view) return;
    CMacroReplayFrame frame;
    frame.view = view;
    frame.outer = m_replayFrame;
    frame.outerInView = view->m_replayFrames;
    m_replayFrame = &frame;
    view->m_replayFrames = &frame;
    view->m_macroWaiting = 0;

    while (frame.alive) {
        // Looked up again for every keystroke: what the view does may clear or delete the macro.
        const struct_macro_record* record = FindByNumber(view->m_macroNumber);
        const int held = record ? static_cast<int>(record->keystrokes.size()) : 0;
        const int end = std::min(held, view->m_macroEnd);
        const int step = view->m_macroStep;
        if (step < 0 || step >= end) {
            if (view->m_macroOuterNumber == 0) break;
            view->m_macroNumber = view->m_macroOuterNumber;
            view->m_macroStep = view->m_macroOuterStep;
            view->m_macroEnd = view->m_macroOuterEnd;
            view->m_macroOuterNumber = 0;
            view->m_macroOuterStep = 0;
            view->m_macroOuterEnd = 0;
            continue;
        }
        const struct_macro_keystroke keystroke = record->keystrokes[static_cast<size_t>(step)];
        view->m_macroStep = step + 1;
        if (keystroke.literal) {
            view->m_macroWaiting = 0;
            view->TypeChar(static_cast<unsigned char>(keystroke.character));
        } else if (waits_for_host(keystroke.function)) {
            view->m_macroWaiting = 1;
            view->DoTermFunc(keystroke.function);
            break;
        } else {
            view->m_macroWaiting = 0;
            view->DoTermFunc(keystroke.function);
        }
    }

    m_replayFrame = frame.outer;
    if (frame.alive) view->m_replayFrames = frame.outerInView;
}
