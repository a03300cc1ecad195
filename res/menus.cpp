// Menus 112 (no session window active) and 115 (a session window active), the accelerators of 112 and
// the toolbar button layouts.
#include "resources.h"

namespace {
using K = MenuEntry;

// Menus are flat lists in which a Popup entry opens a submenu and the matching EndPopup closes it.
// Every popup therefore needs exactly one kEnd, and nested ones are closed inner first. Popups
// carry id 0, and separators and ends carry neither id nor text.
MenuEntry item(UINT id, const char* text) {
    return MenuEntry{K::Item, id, text};
}
MenuEntry popup(const char* text) {
    return MenuEntry{K::Popup, 0, text};
}
const MenuEntry kSeparator{K::Separator, 0, nullptr};
const MenuEntry kEnd{K::EndPopup, 0, nullptr};

// Both menus share this View menu; only the text of the splash entry differs, and with it the
// presence of a mnemonic.
std::vector<MenuEntry> view_menu(const char* splashText) {
    return {popup("&View"),
            item(ID_VIEW_STATUS_BAR, "&Status Bar"),
            kSeparator,
            item(ID_TOGGLE_TOOLBAR, "&File/Host Toolbar"),
            item(ID_TOGGLE_MACROBAR, "&Macro Toolbar"),
            kSeparator,
            item(ID_LARGE_ICONS, "&Large Icons"),
            item(ID_TEXT_LABELS, "&Text Labels"),
            kSeparator,
            item(ID_TOGGLE_SPLASH, splashText),
            kEnd};
}

// The manager and the pane toggle come first; the links tree follows them whenever the menu opens.
std::vector<MenuEntry> web_links_menu() {
    return {popup("Web &Links"), item(ID_WEB_LINK_MANAGER, "Web Link &Manager..."),
            item(ID_TOGGLE_WEB_LINKS, "&Show/Hide Web Links"), kEnd};
}

// The first kEnd closes the nested Key Mappings popup, and the last one closes Help.
std::vector<MenuEntry> help_menu() {
    return {popup("&Help"),
            item(ID_HELP_FINDER, "&Contents..."),
            popup("Key Mappings"),
            item(ID_KEY_MAPPINGS_T27, "&Unisys Key Mappings..."),
            item(ID_KEY_MAPPINGS_3270, "IBM &3270 Key Mappings..."),
            item(ID_KEY_MAPPINGS_5250, "IBM &5250 Key Mappings..."),
            kEnd,
            item(ID_APP_ABOUT, "&About..."),
            kEnd};
}

void append(std::vector<MenuEntry>* menu, const std::vector<MenuEntry>& part) {
    menu->insert(menu->end(), part.begin(), part.end());
}

// File and Options, then View, Web Links and Help. The two kEnds after the keyboard items close
// Map Keyboard and then Options. This menu has no Edit, Macros or Window menu.
std::vector<MenuEntry> build_main_menu() {
    std::vector<MenuEntry> m = {
        popup("&File"),
        item(ID_FILE_NEW, "&New Connection...\tCtrl+N"),
        kSeparator,
        item(ID_APP_EXIT, "E&xit"),
        kEnd,
        popup("&Options"),
        item(ID_CONFIGURE, "Configure..."),
        popup("Map &Keyboard"),
        item(ID_MAP_KEYBOARD_T27, "Map &Unisys Keyboard..."),
        item(ID_MAP_KEYBOARD_3270, "Map IBM &3270 Keyboard..."),
        item(ID_MAP_KEYBOARD_5250, "Map IBM &5250 Keyboard..."),
        kEnd,
        kEnd,
    };
    append(&m, view_menu("Display Splash Screen"));
    append(&m, web_links_menu());
    append(&m, help_menu());
    return m;
}

// Adds Close and Print to File, plus the Edit and Macros menus, the default-connection entries and
// a Window menu. The Play submenu lists the twelve ids 32896 to 32907, the same ids as the macro
// toolbar.
std::vector<MenuEntry> build_session_menu() {
    std::vector<MenuEntry> m = {
        popup("&File"),
        item(ID_FILE_NEW, "&New Connection...\tCtrl+N"),
        item(ID_FILE_CLOSE, "&Close"),
        kSeparator,
        item(ID_FILE_PRINT, "&Print...\tCtrl+P"),
        kSeparator,
        item(ID_APP_EXIT, "E&xit"),
        kEnd,
        popup("&Edit"),
        item(ID_EDIT_COPY, "&Copy\tCtrl+C"),
        item(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
        kSeparator,
        item(ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A"),
        kEnd,
        popup("&Options"),
        item(ID_CONFIGURE, "Configure..."),
        popup("Map &Keyboard"),
        item(ID_MAP_KEYBOARD_T27, "Map &Unisys Keyboard..."),
        item(ID_MAP_KEYBOARD_3270, "Map &IBM &3270 Keyboard..."),
        item(ID_MAP_KEYBOARD_5250, "Map IBM &5250 Keyboard..."),
        kEnd,
        kSeparator,
        item(ID_SET_DEFAULT_CONNECTIONS, "Set &Default Connections"),
        item(ID_DELETE_DEFAULT_CONNECTIONS, "&Delete Default Connections"),
        kEnd,
        popup("&Macros"),
        popup("&Play"),
        item(32896, "User Macro 0&1"),
        item(32897, "User Macro 0&2"),
        item(32898, "User Macro 0&3"),
        item(32899, "User Macro 0&4"),
        item(32900, "User Macro 0&5"),
        item(32901, "User Macro 0&6"),
        item(32902, "User Macro 0&7"),
        item(32903, "User Macro 0&8"),
        item(32904, "User Macro 0&9"),
        item(32905, "User Macro 1&0"),
        item(32906, "User Macr&o 11"),
        item(32907, "User Mac&ro 12"),
        kEnd,
        kSeparator,
        item(ID_STOP_RECORDING, "&Stop Recording"),
        item(ID_PAUSE_RECORDING, "P&ause Recording"),
        kSeparator,
        item(ID_MACRO_MANAGER, "&Macro Manager..."),
        kEnd,
    };
    append(&m, view_menu("Display &Splash Screen"));
    append(&m, web_links_menu());
    append(&m, {popup("&Window"), item(ID_WINDOW_CASCADE, "&Cascade"), item(ID_WINDOW_TILE_HORZ, "&Tile"),
                item(ID_WINDOW_ARRANGE, "&Arrange Icons"), kEnd});
    append(&m, help_menu());
    return m;
}
} // namespace

// The function-local statics are built once, on the first call, and live for the rest of the
// program, so the returned references stay valid. An unknown id gets an empty list rather than an
// error.
const std::vector<MenuEntry>& LoadMenuResource(UINT id) {
    static const std::vector<MenuEntry> mainMenu = build_main_menu();
    static const std::vector<MenuEntry> sessionMenu = build_session_menu();
    static const std::vector<MenuEntry> none;
    if (id == IDR_MAINFRAME) return mainMenu;
    if (id == IDR_SESSIONTYPE) return sessionMenu;
    return none;
}

// Only IDR_MAINFRAME has accelerators, and any other id gets an empty list. Ctrl+C sends
// ID_COPY_SHORTCUT rather than the ID_EDIT_COPY of the Edit menu.
const std::vector<AcceleratorEntry>& LoadAcceleratorResource(UINT id) {
    static const std::vector<AcceleratorEntry> mainAccelerators = {
        {"Ctrl+A", ID_EDIT_SELECT_ALL}, {"Ctrl+C", ID_COPY_SHORTCUT}, {"Ctrl+N", ID_FILE_NEW},
        {"Ctrl+O", ID_FILE_OPEN},       {"Ctrl+P", ID_FILE_PRINT},    {"Ctrl+V", ID_EDIT_PASTE},
    };
    static const std::vector<AcceleratorEntry> none;
    return id == IDR_MAINFRAME ? mainAccelerators : none;
}

// Zeros mark separators between button groups. LoadBitmapResource draws images only for the
// nonzero entries, in this order, so reordering a list reorders its image strip too. The macro
// toolbar holds 15 commands and the host toolbar 5.
const std::vector<UINT>& LoadToolbarResource(UINT id) {
    static const std::vector<UINT> fileHost = {ID_FILE_NEW,   0, ID_EDIT_COPY, ID_EDIT_PASTE,       0,
                                               ID_FILE_PRINT, 0, ID_CONFIGURE, ID_KEY_MAPPINGS_T27, 0,
                                               ID_APP_ABOUT};
    static const std::vector<UINT> macro = {ID_MACRO_MANAGER,
                                            ID_STOP_RECORDING,
                                            ID_PAUSE_RECORDING,
                                            0,
                                            32896,
                                            32897,
                                            32898,
                                            32899,
                                            32900,
                                            32901,
                                            32902,
                                            32903,
                                            32904,
                                            32905,
                                            32906,
                                            32907};
    static const std::vector<UINT> host = {ID_XMIT, ID_SPECIFY,     ID_TOGGLE_LOCAL, ID_TOGGLE_FORMS_MODE,
                                           0,       ID_PRINT_SCREEN};
    // Images for menu entries that have no toolbar button.
    static const std::vector<UINT> menuImages = {ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE,
                                                 ID_HELP_FINDER, ID_APP_EXIT};
    static const std::vector<UINT> none;
    switch (id) {
    case IDR_TOOLBAR_FILEHOST: return fileHost;
    case IDR_TOOLBAR_MACRO: return macro;
    case IDR_TOOLBAR_HOST: return host;
    case IDR_TOOLBAR_MENUIMAGES: return menuImages;
    default: return none;
    }
}
