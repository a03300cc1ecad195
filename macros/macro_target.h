// What a replayed macro needs of a session view. The session view derives from CMacroTarget, performs
// functions and types characters through the two entry points, and keeps the replay state members, which
// only the macro store changes.
#pragma once

struct CMacroReplayFrame;

class CMacroTarget {
  public:
    CMacroTarget() = default;
    CMacroTarget(const CMacroTarget&) = delete;
    CMacroTarget& operator=(const CMacroTarget&) = delete;
    // A view that goes away in the middle of a replay (a nested event loop closed it) ends that replay.
    virtual ~CMacroTarget();

    // Performs one terminal function; codes it does not know (-1 among them) do nothing.
    virtual void DoTermFunc(int function) = 0;
    // Types one character, 0 to 255, as the view's own character input does.
    virtual void TypeChar(unsigned int character) = 0;

    // A replay is performing keystrokes in this view now (what it performs is no key of the user's).
    bool IsReplaying() const { return m_replayFrames != nullptr; }

    // Replay state.
    unsigned char m_macroWaiting = 0; // the replay waits for the host's answer
    int m_macroStep = 0;              // keystrokes of the macro already replayed
    int m_macroNumber = 0;            // the macro being replayed
    int m_macroEnd = 0;               // keystrokes the macro held when its replay began
    // The macro that a nested replay returns to when it ends (number 0: none).
    int m_macroOuterNumber = 0;
    int m_macroOuterStep = 0;
    int m_macroOuterEnd = 0;

  private:
    friend class CMacro;
    CMacroReplayFrame* m_replayFrames = nullptr; // replays running in this view, innermost first
};

// One running call of CMacro::ResumePlay; lives on that call's stack.
struct CMacroReplayFrame {
    CMacroTarget* view = nullptr;
    bool alive = true;                        // cleared when the view is destroyed
    CMacroReplayFrame* outer = nullptr;       // the replay that was running when this one began
    CMacroReplayFrame* outerInView = nullptr; // the view's next older frame
};
