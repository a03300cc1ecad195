// A macro store over a temporary profile, with its notices collected, and a session view stand-in that
// performs, types and records as the real view's input handlers and dispatcher do.
#pragma once

#include "macro.h"

#include "engine.h"
#include "profile.h"
#include "temp_profile.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Keystrokes as text: a literal as itself, a function as <code>.
inline std::string KeystrokeLog(const std::vector<struct_macro_keystroke>& keystrokes) {
    std::string log;
    for (const struct_macro_keystroke& k : keystrokes)
        log += k.literal ? std::string(1, k.character) : "<" + std::to_string(k.function) + ">";
    return log;
}

class MacroFixture : public ::testing::Test {
  protected:
    void SetUp() override { SetAppProfileName(m_profile.Path()); }
    void TearDown() override { SetAppProfileName(""); }

    // A store constructed over the profile as it stands (the constructor loads it).
    CMacro& Store() {
        if (!m_store) {
            m_store = std::make_unique<CMacro>();
            m_store->SetMessageHandler([this](const std::string& text) { m_messages.push_back(text); });
        }
        return *m_store;
    }
    std::string Stored(int number) { return GetAppProfileString(MACRO_SECTION, MacroKey(number).c_str()); }
    // A macro of the given keystrokes, written in the text form's words.
    struct_macro_record* Define(int number, const std::string& keystrokeText) {
        struct_macro_record parsed;
        EXPECT_TRUE(Store().ParseMacroText(";;;;;" + keystrokeText, &parsed));
        struct_macro_record* record = Store().CreateMacro(MacroName(number));
        record->number = number;
        record->keystrokes = parsed.keystrokes;
        return record;
    }
    std::string Keys(int number) {
        struct_macro_record* record = Store().FindByNumber(number);
        return record ? KeystrokeLog(record->keystrokes) : "(none)";
    }

    TempProfile m_profile;
    std::unique_ptr<CMacro> m_store;
    std::vector<std::string> m_messages;
};

// The application's recording switch and current macro, as the view reads them.
struct RecordingState {
    bool recording = false;
    int currentMacro = 0;
};

class FakeView : public CMacroTarget {
  public:
    static constexpr int kRunaway = 10000;

    FakeView(CMacro& store, RecordingState& recording) : m_store(store), m_recording(recording) {}

    void DoTermFunc(int function) override {
        m_log += "<" + std::to_string(function) + ">";
        if (++m_calls > kRunaway) {
            m_runaway = true;
            m_store.RemoveAll(); // ends any replay, so a looping fault fails the test instead of hanging it
        }
        if (function >= TF_USER_MACRO01 && function <= TF_USER_MACRO12)
            m_store.PlayMacro(function - TF_USER_MACRO01 + 1);
        if (m_recording.recording) m_store.RecordKeystroke(m_recording.currentMacro, 0, function, false);
    }
    void TypeChar(unsigned int character) override {
        m_log += static_cast<char>(character);
        m_typed.push_back(character);
    }
    // A character typed from the keyboard: typed, then recorded.
    void OnChar(unsigned int character) {
        TypeChar(character);
        if (m_recording.recording)
            m_store.RecordKeystroke(m_recording.currentMacro, static_cast<char>(character), 0, true);
    }
    void Poll(int result) {
        if (result == RD_OK && m_macroWaiting) m_store.ResumePlay(this);
    }
    std::string TakeLog() { return std::exchange(m_log, std::string()); }

    std::vector<unsigned int> m_typed;
    bool m_runaway = false;

  private:
    CMacro& m_store;
    RecordingState& m_recording;
    std::string m_log;
    int m_calls = 0;
};
