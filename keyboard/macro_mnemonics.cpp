#include "macro_mnemonics.h"

#include "engine.h"

#include "ascii_case.h"

namespace {

const char* const kMnemonics[] = {
    "None",       "Up",          "Down",         "Left",         "Right",         "Home",
    "Tab",        "Return",      "NextPage",     "PrevPage",     "Delete",        "EraseEndLine",
    "InsertLine", "DeleteLine",  "ToggleInsert", "ToggleForms",  "ToggleReceive", "AutoFlipLocal",
    "SetReceive", "SetLocal",    "CaptureAscii", "AddScreenLog", "Specify",       "Xmit",
    "XmitLine",   "PrintScreen", "ClearScreen",  "BackTab",      "EraseEndPage",  "BlankScreen",
    "RES03",
};

// Functions a macro may hold are those below TF_MAX; "Max" is only a marker and never read back.
constexpr int kFirstUnread = TF_MAX;

} // namespace

void CMacroMnemonics::InitMnemonics() {
    for (std::string& slot : m_mnemonics)
        slot.clear();
    for (int func = TF_NONE; func <= TF_RES03; ++func)
        m_mnemonics[func] = kMnemonics[func];
    for (int k = 1; k <= 24; ++k)
        m_mnemonics[TF_PF01 + k - 1] = std::string("PF") + (k < 10 ? "0" : "") + std::to_string(k);
    for (int k = 1; k <= 3; ++k)
        m_mnemonics[TF_PA01 + k - 1] = "PA0" + std::to_string(k);
    m_mnemonics[TF_ATTENTION] = "Attention";
    m_mnemonics[TF_SYSTEM_REQUEST] = "SystemRequest";
    m_mnemonics[TF_HELP] = "Help";
    m_mnemonics[TF_ROLL_UP] = "RollUp";
    m_mnemonics[TF_ROLL_DOWN] = "RollDown";
    for (int k = 1; k <= 12; ++k)
        m_mnemonics[TF_USER_MACRO01 + k - 1] =
            std::string("UserMacro") + (k < 10 ? "0" : "") + std::to_string(k);
    // End of Line and Reset need words of their own, or a macro holding them would not survive a save.
    m_mnemonics[TF_END_OF_LINE] = "EndOfLine";
    m_mnemonics[TF_FIELD_EXIT] = "FieldExit";
    m_mnemonics[TF_RESET] = "Reset";
    m_mnemonics[TF_MAX] = "Max";
}

std::string CMacroMnemonics::GetMnemonicText(int func, char escapeChar) const {
    // A code without a word is written as nothing: two escape characters would read back as a typed one.
    if (func < 0 || func >= kFirstUnread || m_mnemonics[func].empty()) return std::string();
    return escapeChar + m_mnemonics[func] + escapeChar;
}

int CMacroMnemonics::LookupMnemonic(const std::string& text) const {
    if (text.empty()) return -1;
    for (int func = 0; func < kFirstUnread; ++func)
        if (!m_mnemonics[func].empty() && SameTextIgnoringCase(m_mnemonics[func], text)) return func;
    return -1;
}
