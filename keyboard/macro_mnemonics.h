// The words that stand for terminal functions in the stored text of a macro ("@Xmit@"). The macro store
// (CMacro) holds this table and its two operations; they live here so that the keyboard vocabulary and the
// store share one spelling of every function.
#pragma once

#include <string>

class CMacroMnemonics {
  public:
    static constexpr int SLOTS = 100;

    CMacroMnemonics() { InitMnemonics(); }

    // Fills the slots of the functions that have a mnemonic; every other slot is empty.
    void InitMnemonics();
    // The escape character, the mnemonic and the escape character again; empty for a code without one.
    std::string GetMnemonicText(int func, char escapeChar) const;
    // The function whose mnemonic equals the text, letter case ignored; -1 when none does.
    int LookupMnemonic(const std::string& text) const;

  protected:
    std::string m_mnemonics[SLOTS];
};
