#include "macro.h"

#include <cstdio>

// Keeps the macro records in a std::list, where new records go to the front and every lookup
// returns the first match from the front. A newer record therefore shadows any older one with the
// same number or name. Each description setter passes its text through clean_description. Creating
// a record or clearing its keystrokes re-arms the one-time "macro full" notice through
// m_fullReported. The constructor loads the profile and the destructor empties the list.
const char* const MACRO_SECTION = "Macros";
const char* const MACRO_DEFAULT_DESCRIPTION = "Enter a longer description here.";

namespace {

// A description goes into the middle of the stored value: a ';' would shift the fields after it and a line
// break would end the value there, so neither is kept.
std::string clean_description(const std::string& text) {
    std::string clean;
    for (char c : text)
        if (c != ';' && c != '\r' && c != '\n' && c != '\0') clean += c;
    // Stripping happens before the cut. For example, 70 characters holding two ';' leave 68, which
    // are cut to 64.
    if (clean.size() > MACRO_DESCRIPTION_MAX) clean.resize(MACRO_DESCRIPTION_MAX);
    return clean;
}

} // namespace

std::string MacroName(int number) {
    char text[32];
    // Precision 2 zero-pads the number to at least two digits: 7 gives "User Macro 07" and 12
    // gives "User Macro 12". A wider number such as 123 is not cut.
    std::snprintf(text, sizeof text, "User Macro %-2.2d", number);
    return text;
}

std::string MacroKey(int number) {
    char text[32];
    // Precision 3 zero-pads to three digits: 7 gives "UserMacro007".
    std::snprintf(text, sizeof text, "UserMacro%-3.3d", number);
    return text;
}

std::string MacroSetText(int number) {
    return MacroName(number) + " Set.";
}

CMacro::CMacro() {
    Load();
}

CMacro::~CMacro() {
    RemoveAll();
}

void CMacro::ShowMessage(const std::string& text) const {
    // Without a handler, the notice is silently dropped.
    if (m_showMessage) m_showMessage(text);
}

struct_macro_record* CMacro::CreateMacro(const std::string& name) {
    struct_macro_record record;
    record.name = name;
    record.description = MACRO_DEFAULT_DESCRIPTION;
    // Every caller that needs another number sets it afterwards, for example Load or
    // SetNumberByName.
    record.number = 1;
    m_macros.push_front(std::move(record));
    // A fresh record may be recorded into, so a later overflow is reported again.
    m_fullReported = false;
    // The pointer stays valid until this record is erased, because list insertions and erasures of
    // other elements do not move it.
    return &m_macros.front();
}

struct_macro_record* CMacro::FindByNumber(int number) {
    for (struct_macro_record& record : m_macros)
        if (record.number == number) return &record;
    return nullptr;
}

struct_macro_record* CMacro::FindByName(const std::string& name) {
    for (struct_macro_record& record : m_macros)
        if (record.name == name) return &record;
    return nullptr;
}

bool CMacro::Exists(int number) {
    return FindByNumber(number) != nullptr;
}

bool CMacro::HasKeystrokes(int number) {
    const struct_macro_record* record = FindByNumber(number);
    return record && !record->keystrokes.empty();
}

void CMacro::SetDescription(int number, const std::string& text) {
    if (struct_macro_record* record = FindByNumber(number)) record->description = clean_description(text);
}

void CMacro::SetDescriptionByName(const std::string& name, const std::string& text) {
    if (struct_macro_record* record = FindByName(name)) record->description = clean_description(text);
}

void CMacro::SetNumberByName(const std::string& name, int number) {
    if (struct_macro_record* record = FindByName(name)) record->number = number;
}

std::string CMacro::GetDescription(int number) {
    const struct_macro_record* record = FindByNumber(number);
    return record ? record->description : std::string();
}

std::string CMacro::GetDescriptionByName(const std::string& name) {
    const struct_macro_record* record = FindByName(name);
    return record ? record->description : std::string();
}

void CMacro::AddKeystroke(struct_macro_record* record, char character, int function, bool literal) {
    if (!record) return;
    struct_macro_keystroke keystroke;
    keystroke.literal = literal;
    // Only one of character and function is set; the other keeps its 0.
    if (literal)
        keystroke.character = character;
    else
        keystroke.function = function;
    record->keystrokes.push_back(keystroke);
}

void CMacro::ClearMacro(int number) {
    ClearKeystrokeList(FindByNumber(number));
}

void CMacro::ClearKeystrokeList(struct_macro_record* record) {
    if (!record) return;
    record->keystrokes.clear();
    // Lets the next recording into this record report being full once more.
    m_fullReported = false;
}

void CMacro::DeleteMacro(int number) {
    for (auto it = m_macros.begin(); it != m_macros.end(); ++it) {
        // Only the first match is erased; an older record with the same number would then become
        // visible.
        if (it->number == number) {
            m_macros.erase(it);
            return;
        }
    }
}

void CMacro::RemoveAll() {
    m_macros.clear();
}
