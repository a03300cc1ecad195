// The string table: window titles, messages, command prompts (status text, then after a line feed the tool
// tip and toolbar label) and the sizing texts of the status panes.
#include "resources.h"

#include <algorithm>
#include <iterator>

namespace {
// Pairs an id with a string literal, so the pointer LoadResourceString returns stays valid for the
// whole run.
struct StringEntry {
    UINT id;
    const char* text;
};

// Ids may appear in any order, but the first match wins if an id is listed twice. Before a line
// feed is the status-bar text; after it come the tool tip and label, and entries with no line feed
// have only status text. The indicator texts size their panes: "Row 99" makes the row pane wide
// enough for two digits, and the spaces in "Recv   " widen its pane. The literals 32838 to 32947
// equal ID_XMIT, ID_SPECIFY, ID_TOGGLE_LOCAL, ID_PRINT_SCREEN and ID_TOGGLE_FORMS_MODE, and 32896
// to 32907 run from ID_PLAY_MACRO_FIRST to ID_PLAY_MACRO_LAST.
constexpr StringEntry kStrings[] = {
    {IDP_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
    {IDR_MAINFRAME, "Terminal Emulator"},
    {ID_INDICATOR_PAGE, "Pg 10"},
    {ID_INDICATOR_ROW, "Row 99"},
    {ID_INDICATOR_COL, "Col 99"},
    {ID_INDICATOR_INSERT, "XXX"},
    {ID_INDICATOR_FORMS, "Forms"},
    {ID_INDICATOR_RECEIVE, "Recv   "},
    {ID_INDICATOR_TERMTYPE, "9999"},
    {ID_INDICATOR_SCRIPT, "Script: Ln 9999, Col 99"},
    {ID_CHOOSE_FONT, "Choose the font used for the screens"},
    {ID_TOGGLE_AUTOSIZE_FONT, "Fit the screen font to the window\nAutosize Font"},
    {ID_MAP_KEYBOARD_T27, "Change the key assignments of the Unisys T27 emulation\nMap Unisys Keyboard"},
    {ID_KEY_MAPPINGS_T27, "Display current key mappings\nKey Mappings"},
    {ID_TOGGLE_MOVE_TO_TOP, "Bring a session window to the top when the host writes to it\nMove to Top"},
    {ID_TOGGLE_TOOLBAR, "Show or hide the File/Host toolbar\nFile/Host Toolbar"},
    {ID_MISC_OPTIONS, "Miscellaneous emulation options"},
    {ID_KEY_MAPPINGS_3270, "Displays current key assignments for IBM 3270 emulation\nIBM 3270 key mappings"},
    {ID_MAP_KEYBOARD_3270, "Change the key assignments of the IBM 3270 emulation\nMap IBM 3270 Keyboard"},
    {ID_KEY_MAPPINGS_5250, "Displays current key assignments for IBM 5250 emulation\nIBM 5250 key mappings"},
    {ID_MAP_KEYBOARD_5250, "Change the key assignments of the IBM 5250 emulation\nMap IBM 5250 Keyboard"},
    {32838, "Transmit Screen\nXmit"},
    {32839, "Specify Key\nSpecify"},
    {32840, "Toggle Local vs. Receive Mode\nLocal"},
    {32844, "Print image of screen on default printer\nPrint"},
    {32947, "Toggle Forms Mode\nToggle Forms Mode"},
    {ID_COPY_SHORTCUT, "Copy the selection to the clipboard\nCopy"},
    {ID_MACRO_MANAGER, "Record, describe and manage the user macros\nManage"},
    {ID_STOP_RECORDING, "Stop recording the macro\nStop"},
    {ID_PAUSE_RECORDING, "Pause or resume recording the macro\nPause"},
    {32896, "User Macro 01\n1"},
    {32897, "User Macro 02\n2"},
    {32898, "User Macro 03\n3"},
    {32899, "User Macro 04\n4"},
    {32900, "User Macro 05\n5"},
    {32901, "User Macro 06\n6"},
    {32902, "User Macro 07\n7"},
    {32903, "User Macro 08\n8"},
    {32904, "User Macro 09\n9"},
    {32905, "User Macro 10\n10"},
    {32906, "User Macro 11\n11"},
    {32907, "User Macro 12\n12"},
    {ID_TOGGLE_MACROBAR, "Show or hide the Macro toolbar\nMacro Toolbar"},
    {ID_SET_DEFAULT_CONNECTIONS, "When selected, sets all open connections as the default connections"},
    {ID_TOGGLE_SPLASH, "Show or hide the initial splash screen"},
    {ID_DELETE_DEFAULT_CONNECTIONS, "Removes all connections that are automatically made at startup"},
    {ID_CONFIGURE, "Configure all options\nConfigure"},
    {ID_TEXT_LABELS, "Show or hide the text under the toolbar buttons\nText Labels"},
    {ID_TOGGLE_WEB_LINKS, "Show or hide the web links\nWeb Links"},
    {ID_WEB_LINK_MANAGER, "Configure all web links\nWebLinks"},
    {IDS_WEBLINKS, "WebLinks"},
    {41001, "Web Link"},
    {41999, "Web Link"},
    {ID_LARGE_ICONS, "Switch between large and small toolbar images\nLarge Icons"},
    {AFX_IDS_APP_TITLE, "VESK Authoring Tool"},
    {AFX_IDS_IDLEMESSAGE, "Ready"},
    {ID_FILE_NEW, "Open a new connection\nNew"},
    {ID_FILE_CLOSE, "Close the active session\nClose"},
    {ID_FILE_PRINT_SETUP, "Change the printer and printing options\nPrint Setup"},
    {ID_FILE_PRINT, "Print the active document\nPrint"},
    {ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {ID_EDIT_SELECT_ALL, "Select the entire screen\nSelect All"},
    {ID_WINDOW_ARRANGE, "Arrange the icons of minimised windows\nArrange Icons"},
    {ID_WINDOW_CASCADE, "Arrange the session windows so they overlap\nCascade Windows"},
    {ID_WINDOW_TILE_HORZ, "Arrange the session windows side by side\nTile Windows"},
    {ID_APP_ABOUT, "Display program information and version\nAbout"},
    {ID_APP_EXIT, "Quit the program; the settings are saved\nExit"},
    {ID_HELP_FINDER, "List the help topics\nHelp Topics"},
    {ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle Status Bar"},
};
} // namespace

// A linear search through the table that returns the first entry with the id. For example, ID_XMIT
// (32838) gives "Transmit Screen\nXmit". ID_SEPARATOR (0) has no entry, so callers must handle a
// null result.
const char* LoadResourceString(UINT id) {
    auto it = std::find_if(std::begin(kStrings), std::end(kStrings),
                           [id](const StringEntry& e) { return e.id == id; });
    return it != std::end(kStrings) ? it->text : nullptr;
}
