// The text form of a macro in the profile and the loading and saving of section "Macros".
#include "macro.h"

#include "profile.h"

#include <algorithm>

namespace {

constexpr int kSeparators = 5; // name ; description ; three reserved fields ; keystrokes

// The blanks the profile trims from the end of a value; a value ending in one is written in quotes.
bool trimmed_by_profile(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == 0x1a;
}

} // namespace

bool CMacro::ParseMacroText(const std::string& value, struct_macro_record* record) const {
    size_t separator[kSeparators];
    separator[0] = value.find(';');
    if (separator[0] == std::string::npos) return false;
    for (int i = 1; i < kSeparators; ++i) {
        size_t next = value.find(';', separator[i - 1] + 1);
        separator[i] = next == std::string::npos ? separator[i - 1] : next;
    }
    record->name = value.substr(0, std::min(separator[0], MACRO_NAME_MAX));
    record->description.clear();
    if (separator[1] > separator[0])
        record->description =
            value.substr(separator[0] + 1, std::min(separator[1] - separator[0] - 1, MACRO_DESCRIPTION_MAX));
    record->keystrokes.clear();

    bool inEscape = false;
    std::string word;
    const size_t end = std::min(value.size(), static_cast<size_t>(MACRO_PARSE_LIMIT));
    for (size_t i = separator[kSeparators - 1] + 1; i < end && value[i] != '\0'; ++i) {
        const char c = value[i];
        struct_macro_keystroke keystroke;
        if (!inEscape) {
            if (c == m_escapeChar) {
                inEscape = true;
                word.clear();
                continue;
            }
            keystroke.literal = true;
            keystroke.character = c;
        } else if (c != m_escapeChar) {
            word += c;
            continue;
        } else {
            inEscape = false;
            if (word.empty()) {
                keystroke.literal = true;
                keystroke.character = m_escapeChar;
            } else {
                keystroke.function = LookupMnemonic(word);
            }
        }
        record->keystrokes.push_back(keystroke);
    }
    return true;
}

void CMacro::AppendKeystrokeText(const struct_macro_keystroke& keystroke, std::string* text) const {
    if (!keystroke.literal) {
        *text += GetMnemonicText(keystroke.function, m_escapeChar);
        return;
    }
    *text += keystroke.character;
    if (keystroke.character == m_escapeChar) *text += m_escapeChar;
}

size_t CMacro::KeystrokeTextLength(const struct_macro_keystroke& keystroke) const {
    std::string text;
    AppendKeystrokeText(keystroke, &text);
    return text.size();
}

std::string CMacro::FormatMacroText(const struct_macro_record& record) const {
    std::string text = record.name + ";" + record.description + ";;;;";
    for (const struct_macro_keystroke& keystroke : record.keystrokes)
        AppendKeystrokeText(keystroke, &text);
    return text;
}

void CMacro::Load() {
    RemoveAll();
    for (int number = 1; number <= MACRO_COUNT; ++number) {
        const std::string value = GetAppProfileString(MACRO_SECTION, MacroKey(number).c_str(), "");
        if (value.empty()) continue;
        struct_macro_record parsed;
        if (!ParseMacroText(value, &parsed)) continue;
        struct_macro_record* record = CreateMacro(MacroName(number));
        record->description = parsed.description;
        record->number = number;
        record->keystrokes = std::move(parsed.keystrokes);
    }
}

bool CMacro::Save() {
    SettingsSaveScope save;
    bool saved = true;
    for (int number = 1; number <= MACRO_COUNT; ++number) {
        const struct_macro_record* record = FindByNumber(number);
        std::string text = record ? FormatMacroText(*record) : std::string();
        if (text.size() > APP_PROFILE_VALUE_MAX) {
            // Written anyway, it would come back cut at the next start; the profile keeps what it had.
            ShowMessage(MacroName(number) + " is too long to be saved. The profile keeps its earlier text.");
            saved = false;
            continue;
        }
        if (!text.empty() && trimmed_by_profile(text.back())) text = "\"" + text + "\"";
        if (!WriteAppProfileString(MACRO_SECTION, MacroKey(number).c_str(), text.c_str())) saved = false;
    }
    return saved;
}

void CMacro::RecordKeystroke(int number, char character, int function, bool literal) {
    struct_macro_record* record = FindByNumber(number);
    if (!record || m_recordingPaused) return;
    struct_macro_keystroke keystroke;
    keystroke.literal = literal;
    keystroke.character = literal ? character : 0;
    keystroke.function = literal ? 0 : function;
    // Room is kept for the longest description, so that one edited after the recording cannot push the
    // macro past the profile's value limit either.
    const size_t length = FormatMacroText(*record).size() - record->description.size() +
                          MACRO_DESCRIPTION_MAX + KeystrokeTextLength(keystroke);
    if (length > APP_PROFILE_VALUE_MAX) {
        if (m_fullReported) return;
        m_fullReported = true;
        ShowMessage("This macro is full: the keystrokes that follow are not recorded.");
        // Recording on would only drop keys the user believes recorded; it stops, keeping what fits.
        if (m_stopRecording) m_stopRecording();
        return;
    }
    AddKeystroke(record, character, function, literal);
}
