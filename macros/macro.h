// The keystroke macro store: twelve user macros, each a named, described list of typed characters and
// terminal functions, kept in the profile section "Macros" as "name;description;;;;keystrokes" with functions
// written as @mnemonic@ and a typed '@' as "@@". The store also records into a macro and replays one into a
// session view (CMacroTarget), waiting for the host after Specify, Transmit Screen and Transmit Line.
#pragma once

#include "macro_mnemonics.h"
#include "macro_target.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

constexpr int MACRO_COUNT = 12;
constexpr size_t MACRO_NAME_MAX = 24;
constexpr size_t MACRO_DESCRIPTION_MAX = 64;
constexpr int MACRO_PARSE_LIMIT = 32000; // index in a stored value where parsing gives up

extern const char* const MACRO_SECTION;             // "Macros"
extern const char* const MACRO_DEFAULT_DESCRIPTION; // "Enter a longer description here."

struct struct_macro_keystroke {
    char character = 0; // the typed character of a literal keystroke, else 0
    int function = 0;   // the terminal function of a function keystroke (-1: unknown word), else 0
    bool literal = false;
};

struct struct_macro_record {
    std::string name;        // "User Macro 07"
    std::string description; // at most MACRO_DESCRIPTION_MAX characters, never a ';' or a line break
    int number = 1;          // 1 to 12
    std::vector<struct_macro_keystroke> keystrokes;
};

// "User Macro 07" for 7.
std::string MacroName(int number);
// "UserMacro007" for 7: the profile key of a macro.
std::string MacroKey(int number);
// "User Macro 07 Set.", the report of a finished recording.
std::string MacroSetText(int number);

class CMacro : public CMacroMnemonics {
  public:
    using MessageHandler = std::function<void(const std::string& text)>;
    using ActiveTargetSource = std::function<CMacroTarget*()>;

    CMacro(); // loads the profile
    virtual ~CMacro();
    CMacro(const CMacro&) = delete;
    CMacro& operator=(const CMacro&) = delete;

    // The application tells the store how to show a notice to the user and which session view is active.
    void SetMessageHandler(MessageHandler handler) { m_showMessage = std::move(handler); }
    void SetActiveTargetSource(ActiveTargetSource source) { m_activeTarget = std::move(source); }
    // What ends the recording once the macro is full (the application's Stop Recording); called after the
    // notice, once per recording.
    void SetRecordingFullHandler(std::function<void()> stop) { m_stopRecording = std::move(stop); }

    // Persistence. Load discards every record first; Save writes all twelve keys and returns false when a
    // macro was refused for being too long or the profile could not be written.
    void Load();
    bool Save();
    // Parses one stored value; fails only for a value without any ';'.
    bool ParseMacroText(const std::string& value, struct_macro_record* record) const;
    // The stored value of a record, unquoted, as Save writes it.
    std::string FormatMacroText(const struct_macro_record& record) const;

    // Records. Lookups take the first match from the front, where new records go.
    struct_macro_record* CreateMacro(const std::string& name);
    struct_macro_record* FindByNumber(int number);
    struct_macro_record* FindByName(const std::string& name);
    bool Exists(int number);
    bool HasKeystrokes(int number);
    void SetDescription(int number, const std::string& text);
    void SetDescriptionByName(const std::string& name, const std::string& text);
    void SetNumberByName(const std::string& name, int number);
    std::string GetDescription(int number);
    std::string GetDescriptionByName(const std::string& name);
    void AddKeystroke(struct_macro_record* record, char character, int function, bool literal);
    void ClearMacro(int number);
    void ClearKeystrokeList(struct_macro_record* record);
    void DeleteMacro(int number);
    void RemoveAll();

    // Recording: appends to macro number unless recording is paused; a keystroke that would make the macro
    // too long to store is refused, and the first refusal is reported.
    void RecordKeystroke(int number, char character, int function, bool literal);

    // Replay. PlayMacro starts macro number in the active view; met during a replay, it starts the macro as
    // a nested replay in the replaying view instead (once: a nested replay starts no further macro, and a
    // macro never starts itself). ResumePlay continues what the view's replay state describes; the view
    // calls it from its poll when a receive step reported RD_OK while m_macroWaiting is set.
    void PlayMacro(int number);
    void ResumePlay(CMacroTarget* view);

    bool m_recordingPaused = false;
    char m_escapeChar = '@';
    std::list<struct_macro_record> m_macros;

  private:
    void ShowMessage(const std::string& text) const;
    size_t KeystrokeTextLength(const struct_macro_keystroke& keystroke) const;
    void AppendKeystrokeText(const struct_macro_keystroke& keystroke, std::string* text) const;

    MessageHandler m_showMessage;
    ActiveTargetSource m_activeTarget;
    bool m_fullReported = false;
    std::function<void()> m_stopRecording;
    CMacroReplayFrame* m_replayFrame = nullptr; // innermost replay running now
};
