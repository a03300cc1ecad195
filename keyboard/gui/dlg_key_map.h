// The Map Keyboard dialog (dialog 145): a key with Shift and Ctrl and its current function, the functions
// the terminal family offers and the keys already bound to the chosen one, and the buttons Map This Key,
// Reset This Key, Reset All Keys and Close. It edits g_keyMaps[m_keyMapIndex] directly.
#pragma once

#include "key_map_editing.h"
#include "wintypes.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CDlgKeyMap : public QDialog {
    Q_OBJECT
  public:
    static constexpr UINT IDD = 145;
    static constexpr int IDC_SHIFT = 1049;
    static constexpr int IDC_CTRL = 1050;
    static constexpr int IDC_KEY_LIST = 1052;
    static constexpr int IDC_FUNCTION_LIST = 1053;
    static constexpr int IDC_OTHER_KEYS = 1054;
    static constexpr int IDC_MAP_THIS_KEY = 1055;
    static constexpr int IDC_CURRENT_FUNCTION = 1057;
    static constexpr int IDC_RESET_ALL_KEYS = 1059;
    static constexpr int IDC_RESET_THIS_KEY = 1117;

    explicit CDlgKeyMap(QWidget* parent = nullptr);

    int DoModal();
    // Fills the lists; called by DoModal, and by tests that drive the dialog without running it.
    bool OnInitDialog();
    void ShowKeyMapping();
    void ShowFunctionKeys();
    void OnMapThisKey();
    void OnResetThisKey();
    void OnResetAllKeys();

    QWidget* Control(int id) const;

    // Set by the creator before the dialog runs.
    int m_keyMapIndex = KEYMAP_T27;
    int m_termType = TT_TD830;
    // The name a user-macro row takes ("User Macro 02" becomes "User Macro 02 - Logon").
    std::function<std::string(const std::string&)> m_macroFunctionName;
    // Called after every change of a map, so the key-description window shows it.
    std::function<void()> m_onMapChanged;

    CKeyMapChoice m_choice;

  private:
    // Takes the controls into m_choice, or puts the texts of m_choice into them.
    void UpdateData(bool saveAndValidate);
    void MapChanged();
    KeyMapPrompts Prompts();

    QCheckBox* m_ctrl = nullptr;
    QCheckBox* m_shift = nullptr;
    QComboBox* m_keyList = nullptr;
    QComboBox* m_functionList = nullptr;
    QPlainTextEdit* m_otherKeys = nullptr;
    QLabel* m_currentFunction = nullptr;
    QPushButton* m_mapThisKey = nullptr;
    QPushButton* m_resetThisKey = nullptr;
    QPushButton* m_resetAllKeys = nullptr;
    QPushButton* m_close = nullptr;
};
