/*
 * Tests replaying and recording keystroke macros through the fixture's store and fake views.
 * Playing sends a macro's keystrokes to the view that the store gets from the
 * SetActiveTargetSource callback, and it stops after each transmitting function until that view's
 * Poll reports a successful receive. A user-macro function met during a replay plays at most one
 * more level. Recording tests set m_state to record into a macro number and then feed OnChar and
 * DoTermFunc. In the expected logs characters appear as themselves and functions as their number
 * in angle brackets, so @Tab@ shows as <6>.
 */
#include "macro_fixture.h"

namespace {

class MacroReplay : public MacroFixture {
  protected:
    void SetUp() override {
        MacroFixture::SetUp();
        // The lambda reads m_active on every lookup, so tests that reassign or null m_active after
        // a play change only the lookups made after that point.
        Store().SetActiveTargetSource([this] { return m_active; });
    }
    // The host answers each transmit of the replay (a bounded number of times).
    void AnswerEveryWait() {
        // Ten polls bound the loop, so a replay that never stops waiting fails the test instead of
        // hanging it; the loop ends early once nothing waits.
        for (int i = 0; i < 10 && m_view.m_macroWaiting; ++i)
            m_view.Poll(RD_OK);
    }
    RecordingState m_state;
    // Declared after m_state because members are built in declaration order and the view is given
    // m_state.
    FakeView m_view{Store(), m_state};
    CMacroTarget* m_active = &m_view;
};

TEST_F(MacroReplay, CharactersOnlyPlayInOneGo) {
    Define(1, "ab\xe9@Tab@c");
    Store().PlayMacro(1);
    EXPECT_EQ(m_view.TakeLog(), "ab\xe9<6>c");
    EXPECT_EQ(m_view.m_typed[2], 233u);
    // With no transmitting function the whole macro plays inside PlayMacro and nothing is left
    // waiting.
    EXPECT_FALSE(m_view.m_macroWaiting);
}

TEST_F(MacroReplay, WaitsAfterTransmitAndResumesOnlyOnSuccessfulReceive) {
    // Each of the three functions has to pause the replay the same way.
    for (const char* transmit : {"@Xmit@", "@XmitLine@", "@Specify@"}) {
        Define(2, std::string("AB") + transmit + "C@Xmit@");
        Store().PlayMacro(2);
        EXPECT_EQ(m_view.TakeLog().substr(0, 2), "AB");
        EXPECT_TRUE(m_view.m_macroWaiting);
        // The keystrokes are A(0), B(1), transmit(2), C(3), so the replay waits at index 3, the
        // first keystroke after the transmit.
        EXPECT_EQ(m_view.m_macroStep, 3);
        EXPECT_EQ(m_view.m_macroNumber, 2);
        for (int result : {RD_TIMEOUT, RD_LOCAL})
            m_view.Poll(result);
        EXPECT_EQ(m_view.TakeLog(), "");
        m_view.Poll(RD_OK);
        EXPECT_EQ(m_view.TakeLog(), "C<23>");
        EXPECT_TRUE(m_view.m_macroWaiting); // the last keystroke transmits: waiting for nothing more
        // Resuming past the last keystroke plays nothing and only ends the wait.
        m_view.Poll(RD_OK);
        EXPECT_EQ(m_view.TakeLog(), "");
        EXPECT_FALSE(m_view.m_macroWaiting);
        // A poll made while nothing waits plays nothing.
        m_view.Poll(RD_OK);
        EXPECT_EQ(m_view.TakeLog(), "");
    }
}

TEST_F(MacroReplay, NothingToPlay) {
    // Covers three ways a play does nothing: an empty keystroke list, a number with no record, and
    // no active view.
    Define(3, "");
    Store().PlayMacro(3); // no keystrokes
    Store().PlayMacro(4); // no record
    m_active = nullptr;
    Define(5, "x");
    Store().PlayMacro(5); // no session window
    EXPECT_EQ(m_view.TakeLog(), "");
}

TEST_F(MacroReplay, UnknownFunctionGoesToTheDispatcherAndReplayGoesOn) {
    // The store tests show that an unknown function name loads as function -1; it is passed to the
    // view like any other function, and the replay goes on to b.
    Define(1, "a@Bogus@b");
    Store().PlayMacro(1);
    EXPECT_EQ(m_view.TakeLog(), "a<-1>b");
}

TEST_F(MacroReplay, ResumesInTheWaitingViewWhicheverIsActive) {
    FakeView other(Store(), m_state);
    Define(1, "a@Xmit@b");
    Store().PlayMacro(1);
    m_active = &other;
    other.Poll(RD_OK);
    EXPECT_EQ(other.TakeLog(), "");
    m_view.Poll(RD_OK);
    EXPECT_EQ(m_view.TakeLog(), "a<23>b");
}

TEST_F(MacroReplay, NewPlayResetsAWaitingReplay) {
    Define(1, "a@Xmit@b");
    Define(2, "z");
    Store().PlayMacro(1);
    // The second play drops macro 1's wait, so the later poll plays no b and the log ends with z.
    Store().PlayMacro(2);
    EXPECT_FALSE(m_view.m_macroWaiting);
    m_view.Poll(RD_OK);
    EXPECT_EQ(m_view.TakeLog(), "a<23>z");
}

TEST_F(MacroReplay, RecordsFunctionsAndKeyboardCharactersOnlyWhileNotPaused) {
    // Setting the number makes the new record reachable as macro 3.
    Store().CreateMacro(MacroName(3))->number = 3;
    m_state = {true, 3};
    m_view.OnChar('h');
    m_view.DoTermFunc(TF_PF05);
    // While paused, neither the character X nor the Tab function is recorded; recording picks up
    // again with Y.
    Store().m_recordingPaused = true;
    m_view.OnChar('X');
    m_view.DoTermFunc(TF_TAB);
    Store().m_recordingPaused = false;
    m_view.OnChar('Y');
    m_view.OnChar(233);
    EXPECT_EQ(Keys(3), "h<35>Y\xe9");
    // Recording into a number with no record adds nothing and creates no record.
    Store().RecordKeystroke(4, 'q', 0, true); // no such macro
    EXPECT_FALSE(Store().Exists(4));
}

TEST_F(MacroReplay, ReplayedFunctionsAreRecordedButNotReplayedCharacters) {
    Define(1, "ab@Tab@@Xmit@c");
    Store().CreateMacro(MacroName(2))->number = 2;
    m_state = {true, 2};
    // TF_USER_MACRO01 plays macro 1 while macro 2 records. The replayed Tab and Xmit are recorded,
    // the replayed characters a, b and c are not, and the <64> that started the replay is recorded
    // after the functions played before the first wait.
    m_view.DoTermFunc(TF_USER_MACRO01);
    m_view.Poll(RD_OK);
    EXPECT_EQ(m_view.TakeLog(), "<64>ab<6><23>c");
    EXPECT_EQ(Keys(2), "<6><23><64>");
}

// Each case: the macros, the one played, what reaches the view (polls answer every wait).
struct NestingCase {
    // Used as the test name through PrintTo and the name generator.
    const char* name;
    std::vector<std::pair<int, const char*>> macros;
    int played;
    const char* expected;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const NestingCase& c, std::ostream* os) {
    *os << c.name;
}

class MacroNesting : public MacroReplay, public ::testing::WithParamInterface<NestingCase> {};

// Each case has to end with nothing waiting and no runaway replay.
TEST_P(MacroNesting, EveryReplayEndsAndPlaysOnlyTwoMacros) {
    for (const auto& [number, keys] : GetParam().macros)
        Define(number, keys);
    Store().PlayMacro(GetParam().played);
    AnswerEveryWait();
    EXPECT_FALSE(m_view.m_macroWaiting);
    EXPECT_FALSE(m_view.m_runaway);
    EXPECT_EQ(m_view.TakeLog(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MacroNesting,
    ::testing::Values(
        NestingCase{"Inner", {{1, "a@UserMacro02@b"}, {2, "cd"}}, 1, "a<65>cdb"},
        NestingCase{"PlaysItself", {{1, "a@UserMacro01@b"}}, 1, "a<64>b"},
        NestingCase{"MutualCall", {{1, "a@UserMacro02@b"}, {2, "c@UserMacro01@d"}}, 1, "a<65>c<64>db"},
        NestingCase{
            "NoSecondLevel", {{1, "@UserMacro02@x"}, {2, "@UserMacro03@y"}, {3, "z"}}, 1, "<65><66>yx"},
        NestingCase{"WaitInInner", {{1, "a@UserMacro02@b"}, {2, "@Xmit@c"}}, 1, "a<65><23>cb"},
        NestingCase{"InnerWithoutRecord", {{1, "a@UserMacro09@b"}}, 1, "a<72>b"},
        NestingCase{
            "TwoInnersInTurn", {{1, "@UserMacro02@@UserMacro02@"}, {2, "@Xmit@k"}}, 1, "<65><23>k<65><23>k"}),
    [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

TEST_F(MacroReplay, NestedReplayPlaysIntoTheReplayingView) {
    FakeView other(Store(), m_state);
    Define(1, "@Xmit@@UserMacro02@b");
    Define(2, "cd");
    Store().PlayMacro(1);
    m_active = &other;
    // The nested macro plays into m_view, the view that was replaying, even though other became
    // active before it started.
    m_view.Poll(RD_OK);
    EXPECT_EQ(m_view.TakeLog(), "<23><65>cdb");
    EXPECT_EQ(other.TakeLog(), "");
}

TEST_F(MacroReplay, KeyBoundToTheMacroBeingRecordedReplaysOnlyWhatItHeld) {
    Store().CreateMacro(MacroName(3))->number = 3;
    m_state = {true, 3};
    m_view.OnChar('a');
    m_view.DoTermFunc(TF_XMIT);
    m_view.DoTermFunc(TF_TAB);
    // At this point macro 3 holds a, Xmit and Tab, so the replay plays exactly those and does not
    // run into the keystrokes it records while playing. The replayed Xmit and Tab are recorded,
    // but the character a is not.
    m_view.DoTermFunc(TF_USER_MACRO03); // replays a, Xmit and waits
    AnswerEveryWait();
    EXPECT_FALSE(m_view.m_runaway);
    EXPECT_EQ(m_view.TakeLog(), "a<23><6><66>a<23><6>");
    EXPECT_EQ(Keys(3), "a<23><6><23><66><6>");

    m_state.recording = false;
    // With recording off, all six stored keystrokes play, and the <66> met inside macro 3's own
    // replay only logs.
    Store().PlayMacro(3);
    AnswerEveryWait();
    EXPECT_EQ(m_view.TakeLog(), "a<23><6><23><66><6>");
}

// A view whose Capture function closes its window, as a nested event loop inside a function may.
class ClosingView : public FakeView {
  public:
    ClosingView(CMacro& store, RecordingState& state, std::unique_ptr<ClosingView>* owner, std::string* seen)
        : FakeView(store, state), m_owner(owner), m_seen(seen) {}
    // Closing on TF_CAPTURE_ASCII keeps the log first, because reset() destroys this object and
    // nothing after it may touch a member.
    void DoTermFunc(int function) override {
        if (function != TF_CAPTURE_ASCII) return FakeView::DoTermFunc(function);
        *m_seen = TakeLog();
        m_owner->reset();
    }

  private:
    // Points to the unique_ptr that owns this view, so the view can destroy itself.
    std::unique_ptr<ClosingView>* m_owner;
    std::string* m_seen;
};

TEST_F(MacroReplay, ViewClosedDuringReplayEndsIt) {
    Define(1, "a@CaptureAscii@bc");
    std::string seen;
    std::unique_ptr<ClosingView> doomed;
    doomed = std::make_unique<ClosingView>(Store(), m_state, &doomed, &seen);
    m_active = doomed.get();
    // The replay has to stop once its view is gone: only a was played, and b and c never reach the
    // destroyed object.
    Store().PlayMacro(1);
    EXPECT_EQ(seen, "a");
    EXPECT_EQ(doomed, nullptr);
    m_active = &m_view;
    Store().PlayMacro(1); // the store holds nothing of the closed view
    // On a view that stays open, CaptureAscii logs as <20> and the replay finishes.
    EXPECT_EQ(m_view.TakeLog(), "a<20>bc");
}

TEST_F(MacroReplay, RecordingStopsAtWhatTheProfileCanHold) {
    Store().CreateMacro(MacroName(6))->number = 6;
    Store().SetDescription(6, "short");
    m_state = {true, 6};
    int stops = 0;
    // The handler checks that the full notice was posted before the stop is reported, and it
    // counts the stops.
    Store().SetRecordingFullHandler([&] {
        EXPECT_EQ(m_messages.size(), 1u) << "the notice comes first";
        ++stops;
    });
    for (int i = 0; i < 5000; ++i)
        m_view.OnChar(i % 2 ? '@' : 'k');
    EXPECT_EQ(stops, 1) << "the recording is stopped once";
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], "This macro is full: the keystrokes that follow are not recorded.");
    const size_t held = Store().FindByNumber(6)->keystrokes.size();
    EXPECT_GT(held, 2000u);
    EXPECT_LT(held, 5000u);
    // The description grows to 64 characters, the longest that is kept, after recording stopped,
    // and the value still has to fit on save.
    Store().SetDescription(6, std::string(64, 'D'));
    EXPECT_TRUE(Store().Save());
    EXPECT_LE(Stored(6).size(), APP_PROFILE_VALUE_MAX);
    Store().Load();
    EXPECT_EQ(Store().FindByNumber(6)->keystrokes.size(), held);

    // Clearing the macro makes recording possible again, and a later full recording may report
    // again.
    Store().ClearMacro(6); // a new recording may report again
    m_view.OnChar('z');
    EXPECT_EQ(Keys(6), "z");
}

} // namespace
