// Resource ids of the program: menus, toolbars, bitmaps, icons, dialogs, strings, commands and timers.
#pragma once

#include "wintypes.h"

// Menus, accelerators, icons and document strings.
constexpr UINT IDR_MAINFRAME = 112;   // main menu, accelerators, title
constexpr UINT IDR_SESSIONTYPE = 115; // session menu and icon
constexpr UINT IDI_MAINFRAME = 169;   // the main window's icon

// Toolbar resources: button layouts.
constexpr UINT IDR_TOOLBAR_FILEHOST = 281;
constexpr UINT IDR_TOOLBAR_MACRO = 171;
constexpr UINT IDR_TOOLBAR_MENUIMAGES = 285;
constexpr UINT IDR_TOOLBAR_HOST = 286; // the terminal functions of the active session

// Toolbar image strips.
constexpr UINT IDB_FILEHOST_LARGE_NORMAL = 287;
constexpr UINT IDB_FILEHOST_LARGE_HOT = 288;
constexpr UINT IDB_FILEHOST_LARGE_DISABLED = 290;
constexpr UINT IDB_MACRO_LARGE_NORMAL = 291;
constexpr UINT IDB_MACRO_LARGE_DISABLED = 292;
constexpr UINT IDB_MACRO_LARGE_HOT = 293;
constexpr UINT IDB_FILEHOST_SMALL_HOT = 298;
constexpr UINT IDB_FILEHOST_SMALL_DISABLED = 299;
constexpr UINT IDB_FILEHOST_SMALL_NORMAL = 300;
constexpr UINT IDB_MACRO_SMALL_HOT = 301;
constexpr UINT IDB_MACRO_SMALL_DISABLED = 302;
constexpr UINT IDB_MACRO_SMALL_NORMAL = 303;
constexpr UINT IDB_HOST_LARGE_NORMAL = 304;
constexpr UINT IDB_HOST_LARGE_HOT = 305;
constexpr UINT IDB_HOST_LARGE_DISABLED = 306;
constexpr UINT IDB_HOST_SMALL_NORMAL = 307;
constexpr UINT IDB_HOST_SMALL_HOT = 308;
constexpr UINT IDB_HOST_SMALL_DISABLED = 309;
constexpr UINT IDB_PICTURE = 175;        // About box and splash picture
constexpr UINT IDB_WEBLINK_IMAGES = 130; // web-links trees: a group and a link, 24 by 24 each
// The Configure Options tree images.
constexpr UINT IDB_TREE_EMULATION = 198;
constexpr UINT IDB_TREE_T27 = 199;
constexpr UINT IDB_TREE_FONT = 200;
constexpr UINT IDB_TREE_COLORS = 201;
constexpr UINT IDB_TREE_MISC = 203;
constexpr UINT IDB_TREE_SCHEMES = 296;

// Dialogs and controls.
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDD_SPLASH = 174;
constexpr UINT IDC_ABOUT_TEXT = 1062;

// Strings.
constexpr UINT IDP_SOCKETS_INIT_FAILED = 104;
constexpr UINT AFX_IDS_APP_TITLE = 57344;
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;

// Timers of the main frame.
constexpr UINT IDT_SPLASH = 321;
constexpr UINT IDT_WAIT_WINDOW = 322;

// Status bar panes.
constexpr UINT ID_SEPARATOR = 0;
constexpr UINT ID_INDICATOR_PAGE = 203;
constexpr UINT ID_INDICATOR_ROW = 204;
constexpr UINT ID_INDICATOR_COL = 205;
constexpr UINT ID_INDICATOR_INSERT = 206;
constexpr UINT ID_INDICATOR_FORMS = 207;
constexpr UINT ID_INDICATOR_RECEIVE = 209;
constexpr UINT ID_INDICATOR_TERMTYPE = 211;
constexpr UINT ID_INDICATOR_SCRIPT = 212;

// Framework commands.
constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_FILE_PRINT = 57607;
constexpr UINT ID_EDIT_COPY = 57634;
constexpr UINT ID_EDIT_PASTE = 57637;
constexpr UINT ID_EDIT_SELECT_ALL = 57642;
constexpr UINT ID_WINDOW_ARRANGE = 57649;
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_VIEW_STATUS_BAR = 59393;

// Commands of the program.
constexpr UINT ID_CHOOSE_FONT = 32777;
constexpr UINT ID_TOGGLE_AUTOSIZE_FONT = 32830;
constexpr UINT ID_MAP_KEYBOARD_T27 = 32832;
constexpr UINT ID_KEY_MAPPINGS_T27 = 32833;
constexpr UINT ID_TOGGLE_MOVE_TO_TOP = 32845;
constexpr UINT ID_TOGGLE_TOOLBAR = 32846;
constexpr UINT ID_MISC_OPTIONS = 32847;
constexpr UINT ID_KEY_MAPPINGS_3270 = 32874;
constexpr UINT ID_MAP_KEYBOARD_3270 = 32875;
constexpr UINT ID_KEY_MAPPINGS_5250 = 32876;
constexpr UINT ID_MAP_KEYBOARD_5250 = 32877;
constexpr UINT ID_COPY_SHORTCUT = 32880;
constexpr UINT ID_MACRO_MANAGER = 32893;
constexpr UINT ID_STOP_RECORDING = 32894;
constexpr UINT ID_PAUSE_RECORDING = 32895;
constexpr UINT ID_PLAY_MACRO_FIRST = 32896; // User Macro 01
constexpr UINT ID_PLAY_MACRO_LAST = 32907;  // User Macro 12
constexpr UINT ID_EMPTY_COMMAND_32908 = 32908;
constexpr UINT ID_TOGGLE_MACROBAR = 32909;
constexpr UINT ID_SET_DEFAULT_CONNECTIONS = 32911;
constexpr UINT ID_TOGGLE_SPLASH = 32912;
constexpr UINT ID_DELETE_DEFAULT_CONNECTIONS = 32933;
constexpr UINT ID_CONFIGURE = 32934;
constexpr UINT ID_EMPTY_COMMAND_32935 = 32935;
constexpr UINT ID_CUSTOMIZE_TOOLBARS = 32936;
constexpr UINT ID_TEXT_LABELS = 32955;
constexpr UINT ID_TOGGLE_WEB_LINKS = 32958;
constexpr UINT ID_WEB_LINK_MANAGER = 32959;
constexpr UINT IDS_WEBLINKS = 41000;
constexpr UINT ID_LARGE_ICONS = 32962;

// The session view's terminal-function commands (the Host toolbar).
constexpr UINT ID_XMIT = 32838;
constexpr UINT ID_SPECIFY = 32839;
constexpr UINT ID_TOGGLE_LOCAL = 32840;
constexpr UINT ID_PRINT_SCREEN = 32844;
constexpr UINT ID_TOGGLE_FORMS_MODE = 32947;
