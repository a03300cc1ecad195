/*
 * Drives the free macro commands over a MacroFixture store: the Macro Manager's control state,
 * preparing a recording with its wipe question, clearing and playing, and the report when
 * recording stops. The prompts write each question, prefixed with "? ", and each notice into
 * m_said, and answer questions with m_answer. A test can therefore check the exact dialogue as
 * well as the store. Playback goes to a FakeView through the store's active-target source.
 */
#include "macro_commands.h"

#include "macro_fixture.h"

namespace {

class MacroCommands : public MacroFixture {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        // The store asks this source for its target when it plays, so a played macro's keystrokes
        // land in m_view's log.
        Store().SetActiveTargetSource([this] { return m_active; });
        m_prompts.askYesNo = [this](const std::string& question) {
            m_said.push_back("? " + question);
            return m_answer;
        };
        m_prompts.tell = [this](const std::string& text) { m_said.push_back(text); };
    }
    MacroPrompts m_prompts;
    bool m_answer = true;
    std::vector<std::string> m_said;
    RecordingState m_state;
    FakeView m_view{Store(), m_state};
    CMacroTarget* m_active = &m_view;
};

// Slot 2 exists but has no keystrokes, and it is shown exactly like the missing slot 3: "(empty)",
// with the description read-only and Clear and Play off.
TEST_F(MacroCommands, ControlsFollowTheKeystrokes) {
    Define(1, "ab");
    Store().SetDescription(1, "Logon");
    Define(2, "");
    const MacroManagerState full = MacroManagerStateOf(Store(), 1);
    EXPECT_EQ(full.description, "Logon");
    EXPECT_TRUE(full.descriptionWritable && full.clearEnabled && full.playEnabled);
    for (int number : {2, 3}) {
        const MacroManagerState empty = MacroManagerStateOf(Store(), number);
        EXPECT_EQ(empty.description, "(empty)");
        EXPECT_FALSE(empty.descriptionWritable || empty.clearEnabled || empty.playEnabled);
    }
}

TEST_F(MacroCommands, RecordAsksBeforeWipingKeystrokes) {
    struct Case {
        const char* name;
        const char* keystrokes; // null: no record
        bool answer;
        bool starts;
        std::vector<std::string> said;
        const char* keysAfter;
    } cases[] = {
        {"over old, yes",
         "ab",
         true,
         true,
         {"? Do you really want to wipe out this macro?", "You are now recording over your old macro."},
         ""},
        {"over old, no",
         "ab",
         false,
         false,
         {"? Do you really want to wipe out this macro?", "Macro recording was cancelled."},
         "ab"},
        {"empty slot", nullptr, true, true, {"You are now recording a brand new macro."}, ""},
        {"record without keystrokes", "", true, true, {"You are now recording a brand new macro."}, ""},
    };
    // Only a slot that holds keystrokes brings the wipe question. An empty keystroke text starts
    // at once, as a missing record does. Starting empties the keystrokes, renames the slot, resets
    // its description and clears the paused flag. Declining leaves keys, description and pause
    // untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty store and an empty dialogue, so a record made by an
        // earlier case cannot change the question asked.
        Store().RemoveAll();
        m_said.clear();
        if (c.keystrokes) Define(5, c.keystrokes);
        Store().SetDescription(5, "Mine");
        Store().m_recordingPaused = true;
        m_answer = c.answer;
        EXPECT_EQ(PrepareMacroRecording(Store(), 5, m_prompts), c.starts);
        EXPECT_EQ(m_said, c.said);
        EXPECT_EQ(Keys(5), c.keysAfter);
        EXPECT_EQ(Store().FindByNumber(5)->name, "User Macro 05");
        EXPECT_EQ(Store().GetDescription(5), c.starts ? "New Macro - Enter Your Own Description!" : "Mine");
        EXPECT_EQ(Store().m_recordingPaused, !c.starts);
    }
}

TEST_F(MacroCommands, ClearAndPlay) {
    Define(4, "xy");
    m_answer = false;
    // A declined clear keeps the keystrokes, so the play that follows still types "xy".
    ClearMacroAfterAsking(Store(), 4, m_prompts);
    EXPECT_TRUE(Store().HasKeystrokes(4));
    PlayMacroOrTell(Store(), 4, m_prompts);
    EXPECT_EQ(m_view.TakeLog(), "xy");
    m_answer = true;
    ClearMacroAfterAsking(Store(), 4, m_prompts);
    // An accepted clear removes the whole record, not just its keystrokes.
    EXPECT_FALSE(Store().Exists(4));
    PlayMacroOrTell(Store(), 4, m_prompts);
    EXPECT_EQ(m_view.TakeLog(), "");
    EXPECT_EQ(m_said.back(), "Sorry, this macro was either cleared or never recorded!");
    // Two wipe questions and the closing apology: the successful play told nothing.
    EXPECT_EQ(m_said.size(), 3u);
}

TEST_F(MacroCommands, StopReportsWhatWasRecorded) {
    Define(7, "a");
    Define(3, "");
    Store().m_recordingPaused = true;
    // Stopping also clears the paused flag and returns the report rather than showing it.
    EXPECT_EQ(FinishMacroRecording(Store(), 7), "User Macro 07 Set.");
    EXPECT_FALSE(Store().m_recordingPaused);
    EXPECT_EQ(FinishMacroRecording(Store(), 3),
              "Sorry, no keystrokes were recorded.  This macro will not be saved.");
    // A slot stopped with no keystrokes is reported as not saved, yet its record stays in the
    // store.
    EXPECT_TRUE(Store().Exists(3));
}

} // namespace
