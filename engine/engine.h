// The host session engine: connection table, stations and page buffers, telnet client, translate tables,
// diagnostic log, the terminal emulations and the send path. Plain functions over global tables with
// integer result codes; everything runs on the GUI thread. This is the one header other folders include.
#pragma once

#include "locks.h"
#include "registry.h"
#include "wintypes.h"
#include "winsock.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

// ---------------------------------------------------------------------------------------------------------
// Shared codes
// ---------------------------------------------------------------------------------------------------------

enum enum_term_type : int {
    TT_NONE = 0,
    TT_TD830 = 1,
    TT_VT100 = 2,
    TT_IBM3270 = 4,
    TT_IBM5250 = 7,
    TT_END = 8,
    TT_ANY = 127,
};

enum enum_read_result : int {
    RD_OK = 0,
    RD_CLOSED = 1,
    RD_ERROR = 2,
    RD_TIMEOUT = 3,
    RD_LOCAL = 5,
};

enum enum_conn_error : int {
    CONN_ERR_NEGOTIATION = 4,
    CONN_ERR_NO_SLOT = 2130,
    CONN_ERR_SOCKET = 2131,
    CONN_ERR_HOST_LOOKUP = 2132,
};

// Posted to a session window after host data was processed.
constexpr UINT WM_SCREEN_UPDATED = WM_USER + 0x158;

constexpr int MAX_PAGES = 10;
constexpr int SCREEN_CELLS = 7500;     // capacity of a page's screen array
constexpr int MAX_SCREEN_SIZE = 3600;  // rows x columns always stays below this
constexpr int STATUS_LINE_SIZE = 81;   // 80 characters and a terminator
constexpr int POOL_BLOCK_SIZE = 23184; // every page and telnet buffer is one block of this size
constexpr int RX_BUF_SIZE = 2048;
constexpr int HOST_RECORD_DATA_SIZE = 7504; // a marker, 7500 bytes, and room for IAC EOR

// ---------------------------------------------------------------------------------------------------------
// Host records (inbound, and the outbound records the reply builders make)
// ---------------------------------------------------------------------------------------------------------

struct struct_host_record {
    BYTE recordClass; // 9
    BYTE recordKind;  // 1
    BYTE reserved1[2];
    short stationNumber;
    BYTE reserved2[2];
    BYTE reserved3[8];
    BYTE reserved4;
    BYTE auxByte;
    BYTE reserved5[4];
    short length;    // data bytes, the marker included
    short bytesLeft; // data bytes not yet interpreted; nonzero = pending
    BYTE reserved6[23];
    BYTE reserved7;
    char data[HOST_RECORD_DATA_SIZE];
};

// Markers in the first data byte of records handed to the interpreters.
constexpr BYTE RECORD_MARK_IBM = 2;
constexpr BYTE RECORD_MARK_IBM_PIECE = 45;
constexpr BYTE RECORD_MARK_T27_PIECE = 0x11;

// ---------------------------------------------------------------------------------------------------------
// Connection table and socket layer
// ---------------------------------------------------------------------------------------------------------

struct struct_conn {
    int traceLevel;
    int inUse; // 0 free, 2 in use
    char* screenText;
    char* statusText;
    char host[80];
    int termType;
    int port;
    char stationName[32];
    char identity[40];
    char rxBuf[RX_BUF_SIZE];
    int leftover;
    fd_set readSet;
    fd_set exceptSet;
    int defaultSec;
    int defaultUsec;
    time_t lastActivity;
    int userValue;
    SOCKET sock; // INVALID_SOCKET when closed
    int slot;
    int connected;
    int negotiationDone;
    int screenSize;
    int rows;
    int cols;
    HWND hWnd;
    int receiveCount;
    int sessionTraceOn;
    FILE* sessionTrace;
    // Where the trace goes and how many bytes it holds, for its roll-over (OpenSessionTrace).
    char sessionTracePath[4096];
    unsigned int sessionTraceSize;
    struct_host_record hostRecord;
    int candeMode;
    int scrollMode;
    int invisibleMode;
    int appendStation;
    int keyChangedScreen;
    // Steady-clock milliseconds at which the initial negotiation gives up; no send may wait past it. 0: none.
    long long negotiationDeadlineMs;
    // The ReceiveScreen step under way: set while one runs; the bytes its replies have sent and when the
    // first of them went out (0: none yet).
    int stepActive;
    int stepReplyBytes;
    long long stepFirstSendMs;
};

extern struct_conn* g_connTable;
extern int g_maxConns;
extern CRITICAL_SECTION g_connLock;
extern int g_connsGranted;
extern int g_peakConnsInUse;
extern int g_connRefusals;
extern int g_guiMode;

int CountConnsInUse();
time_t StampConnActivity(struct_conn* conn);
void ClearConnSlot(struct_conn* conn);
int GetConnSlot(int* slotOut);
int StartNewConnection(int* traceLevel, const char* host, int emulation, const char* stationFormat, int port,
                       struct_conn** connOut, int userValue, int defaultTimeoutMs, const char* identity);
int MakeSocketConnection(struct_conn* conn);
int ReadTCP(struct_conn* conn, int seconds, int microseconds, int* bytesRead);
int ReceiveScreen(struct_conn* conn, int timeoutMs, int* consumed);
// The poll of a station in local mode, which reads nothing: RD_LOCAL while the connection is open (host data
// may wait unread), RD_CLOSED when the host has closed it, a Windows Sockets code when it failed.
int LocalModePoll(struct_conn* conn);
void CleanupConn(struct_conn* conn, int force, int newInUse);
int StampAndTransmitLine(struct_conn* conn);
// Milliseconds of a monotonic clock, for the engine's bounded waits.
long long SteadyMilliseconds();
// What one ReceiveScreen step takes from the host beyond its own time-out: after this many host bytes, or
// this long waiting, without a delivered record the step returns (with RD_TIMEOUT), and the next step picks
// up where it stopped.
constexpr int HOST_BYTES_PER_STEP_MAX = 64 * 1024;
constexpr int HOST_WAIT_PER_STEP_MAX_MS = 20;
// The whole initial negotiation, however the host paces it.
constexpr int NEGOTIATION_LIMIT_MS = 8000;
// What one step's replies may send: once they reach this many bytes, or have been sending this long since
// the first of them went out, the interpreters stop at the next command and the rest of the record waits,
// pending, for the next step. A host that reads slowly then holds the program for one share at a time, not
// for the whole record.
constexpr int REPLY_BYTES_PER_STEP_MAX = 64 * 1024;
constexpr int REPLY_SENDING_PER_STEP_MAX_MS = 200;
// Inside a ReceiveScreen step: 1 when its replies have used up their share, or a send found the host gone.
// Outside a step always 0.
int StepReplyShareSpent(const struct_conn* conn);

// The station name a station format gives on a slot: "%d" becomes the slot number and "%%" a "%"; nothing
// else in the format is interpreted. At most 31 characters.
void FormatStationName(const char* stationFormat, int slot, char out[32]);

// The connection record of a station, or null for a station outside the table.
struct_conn* ConnForStation(int station);

// ---------------------------------------------------------------------------------------------------------
// Stations, page buffers and buffer pools
// ---------------------------------------------------------------------------------------------------------

struct struct_ibm_out_record;

// IBM 3270/5250 screen state kept at the end of a page buffer (the screen itself is the page's `screen`,
// attribute bytes in band, and its 5250 field words are `ibmAttrs`).
struct struct_ibm_state {
    short ibmStation;   // station (connection slot) number
    short writeAddr;    // current write (buffer) address of the interpreters
    BYTE cmdMode;       // 1: the host drives the screen with commands; 0: unformatted text mode
    BYTE formatted;     // the screen holds field attributes
    BYTE aid;           // AID in effect; 0x60 none
    BYTE replyMode;     // 3270 reply mode from Set Reply Mode (1 = extended field mode)
    BYTE continuation;  // the previous host-record piece was cut; the next record continues it
    BYTE inWsf;         // the record being continued is a Write Structured Field
    BYTE screenChanged; // the record being processed changed the screen
    BYTE carryState;    // 0 nothing kept; 1 a split order kept; 2 a split structured-field header kept
    short carryCount;   // bytes kept in carryBuf
    BYTE carryBuf[10];  // the kept bytes (a long split order is kept in a shortened equivalent form)
    unsigned short
        sfRemaining; // bytes of the last structured field still to come (IBM_SF_TO_END: to the end)
    BYTE sfId;       // that field's id; only an Outbound 3270DS field's rest is parsed as orders
    BYTE afterData;  // the last byte written was a character: a Program Tab nulls the field's rest
    BYTE alarm;      // a WCC alarm in the record being processed
    // 5250 state
    unsigned short errorCode; // error code of the message shown on the last row
    BYTE errorShown;          // an error message covers the last row; savedErrorRow holds what it covered
    char savedErrorRow[83];
    BYTE fkeyMask[24];  // one per F1..F24: 1 means that key returns no field data
    int firstReadField; // first input field that reads return (0 and 1 both mean the first)
    BYTE pendingRead;   // the last Read Input Fields (0x42) or Read MDT Fields (0x52) command
    // The outbound record of the entry point now running (null between calls), its data area, the next free
    // byte and the end of the room that builders may fill (IAC EOR always fits behind it).
    struct_ibm_out_record* outRecord;
    char* outStart;
    char* outPos;
    char* outEnd;
};

struct struct_screen_buf {
    short cursor;
    short xmitStart;
    BYTE mode; // 1 unformatted, 2 forms with US field starts, 4 forms with GS field starts
    BYTE xmitLineOnly;
    char statusLine[STATUS_LINE_SIZE];
    BYTE insertMode;
    char screen[SCREEN_CELLS];
    short ibmAttrs[SCREEN_CELLS];
    struct_ibm_state ibm;
};
static_assert(sizeof(struct_screen_buf) <= POOL_BLOCK_SIZE, "a page buffer must fit its pool block");

// A T27 record that the telnet client delivers in cut pieces is one record to the interpreter: what it
// keeps of the record from one piece to the next.
struct struct_t27_carry {
    BYTE open; // a cut piece was interpreted and the record goes on in the next part
    BYTE forms;
    BYTE keepReceive;
    BYTE xmitRequest;
    BYTE writePage;
    BYTE returnPage;
    short cursor;
};

struct struct_station {
    short stationId;
    short stationNumber;
    short pageBuf[MAX_PAGES]; // pool slot per page, -1 none
    short telcltBuf;          // pool slot, -1 none
    BYTE currentPage;
    BYTE termType;
    BYTE tryList[8];
    short tryIndex;
    BYTE recordDone;
    BYTE recordDelivered;
    BYTE ibmCapabilityFlag;
    BYTE determinedPage; // page receiving host data + 1; 0 = local mode
    BYTE autoflipToLocal;
    BYTE altDelimiters;
    BYTE xmitWholeForm;
    struct_t27_carry t27Carry;
};

struct struct_term_type {
    const char* name;
    int rows;
    int columns;
};

struct struct_telclt_buf;

extern struct_station* g_stationTable;
extern struct_screen_buf** g_screenBufs;
extern int g_maxScreenBufs;
extern struct_telclt_buf** g_telcltBufs;
extern int g_maxTelcltBufs;
extern CRITICAL_SECTION g_bufPoolLock;
extern BYTE g_altDelimChars[2];
extern const struct_term_type g_termTypes[8];
extern const BYTE g_tryListAny[8];
extern const BYTE g_tryListT27[8];
extern const BYTE g_tryList3270[8];
extern const BYTE g_tryList5250[8];

int VLInitializeBuffers(int maxConns);
int InitVorlanStuff();
int alloc_buf_common(struct_screen_buf** table, int limit, short* slotOut);
int alloc_buf_common(struct_telclt_buf** table, int limit, short* slotOut);
int alloc_screen_buf(short* slotOut);
int telclt_alloc_screen_buf(short* slotOut);
void init_screen_buf(struct_screen_buf* buf);
void free_buf(struct_screen_buf** table, int slot);
void free_buf(struct_telclt_buf** table, int slot);
int free_screen_bufs(int station);
void free_buf_tables();
int VLInitConnection(int station, int emulation);
struct_screen_buf* LoadIBMScreen(int station);
int GetScreenPointers(struct_conn* conn, char** screenOut, char** statusOut,
                      struct_screen_buf** bufOut = nullptr);
void send_raw_eor(int station, const char* data, int length);
void VLToEm(short station, const char* data, int length);
void SetStationName(int slot, const char* name);
const char* GetStationName(int slot);
int GetTermType(int station);
int GetKeyMapIndex(int station);
int IsT27Station(int station);

// Station record for a station index, or null outside the table.
struct_station* StationFor(int station);
// Page buffer of a station's page, or null when the page has none.
struct_screen_buf* PageBuffer(int station, int page);
// Telnet state of a station, or null.
struct_telclt_buf* TelnetBuffer(int station);

// ---------------------------------------------------------------------------------------------------------
// Telnet client
// ---------------------------------------------------------------------------------------------------------

enum enum_telopt_flags : BYTE {
    TOF_MAY_LOCAL = 1,
    TOF_MAY_REMOTE = 2,
    TOF_LOCAL_ON = 4,
    TOF_REMOTE_ON = 8,
};

enum enum_telclt_state : BYTE {
    TS_DATA = 0,
    TS_IAC = 1,
    TS_WILL = 2,
    TS_WONT = 3,
    TS_DO = 4,
    TS_DONT = 5,
    TS_SB = 6,
    TS_SB_CMD = 7,
    TS_SB_DATA = 8,
    TS_SB_SKIP = 9,
    TS_SB_IAC = 10,
};

enum : BYTE {
    TEL_IAC = 255,
    TEL_DONT = 254,
    TEL_DO = 253,
    TEL_WONT = 252,
    TEL_WILL = 251,
    TEL_SB = 250,
    TEL_GA = 249,
    TEL_EL = 248,
    TEL_EC = 247,
    TEL_AYT = 246,
    TEL_AO = 245,
    TEL_IP = 244,
    TEL_BRK = 243,
    TEL_DM = 242,
    TEL_NOP = 241,
    TEL_SE = 240,
    TEL_EOR = 239,
};

enum : BYTE {
    TELOPT_BINARY = 0,
    TELOPT_ECHO = 1,
    TELOPT_SGA = 3,
    TELOPT_SNDLOC = 23,
    TELOPT_TTYPE = 24,
    TELOPT_EOR = 25,
    TELOPT_IDENTITY = 124,
};

constexpr int TELOPT_COUNT = 126;
constexpr int RECORD_CUT_LENGTH = 7452;
constexpr int RECORD_AREA_SIZE = 7500;
constexpr short SG_DATA = 0;

struct struct_telclt_buf {
    BYTE optionFlags[TELOPT_COUNT];
    BYTE state;
    short recordLength;
    BYTE sbOption;
    char nameText[32];
    BYTE sbCommand;
    char sbData[128];
    int sbCount;
    char recordData[RECORD_AREA_SIZE];
};
static_assert(sizeof(struct_telclt_buf) <= POOL_BLOCK_SIZE, "the telnet state must fit its pool block");

int ProcessFromHost(struct_conn* conn, char* data, int size, int* remaining);
int telnet_client(short station, short signal, const char* data, short size, struct_host_record* record,
                  int* remaining);
// Resets a station's telnet state for a new connection (option defaults, parser state, record length).
void reset_telnet_state(struct_telclt_buf* tb);

// ---------------------------------------------------------------------------------------------------------
// Engine start-up and translate tables
// ---------------------------------------------------------------------------------------------------------

// Ebc2Asc and Asc2Ebc are read-only views of tables that only translate_tables.cpp can name:
// SetTranslateTables is the one writer, so every change is counted (see TranslateTablesGeneration).
extern const BYTE (&Ebc2Asc)[256];
extern const BYTE (&Asc2Ebc)[256];
extern BYTE FormInput[256];
extern BYTE HTMLOutput[256];
extern const char* Asc2Html[256];
extern char g_asc2HtmlPool[4092];
extern int g_hasAsc2Html;
extern char g_translateFile[260];
extern char g_engineRegKey[256];

extern const BYTE g_builtinEbc2Asc[256];
extern const BYTE g_builtinAsc2Ebc[256];

int InitHostEngine(void* serverExtension);
int TRQReadRegistry();
void LoadTranslateFile(const char* path);
// Installs both 256-byte tables (either may be the table in force) and counts the change; LoadTranslateFile
// installs through it too.
void SetTranslateTables(const BYTE* ebc2asc, const BYTE* asc2ebc);
// Counts the changes of Ebc2Asc and Asc2Ebc, so a table built from them (the reply builders' byte forms) is
// built again when they have changed and is never used stale.
unsigned TranslateTablesGeneration();
const char* read_token(const char* text, char* out, size_t outSize);

// Releases what InitHostEngine allocated (the application's exit calls it).
void ShutdownHostEngine();

// ---------------------------------------------------------------------------------------------------------
// Diagnostic log and traces
// ---------------------------------------------------------------------------------------------------------

extern char g_logPath[260];
extern FILE* g_logFile;
extern unsigned int g_logSize;
extern unsigned int g_logMaxSize;
extern int g_logReopen;
extern CRITICAL_SECTION g_logLock;
extern int g_debugLevel;
// The owner of a file the log or a trace is to be written into, as the program sees it: the file's own. The
// file must be the program's user's (its effective user). A test names another owner for a file it made, to
// stand for one someone else made.
extern uid_t (*g_diagnosticFileOwner)(const struct stat& file);

void WriteLogLine(const char* text);
void LogText(const char* text);
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void FormatLogTime(time_t t, char out[16]);
void LogHexDump(const char* title, const char* data, int size);
void LogDataTranslated(const char* title, const char* data, int size);
void LogDataRaw(const char* title, const char* data, int size);
void TraceConnData(struct_conn* conn, const char* data, int length, const char* tag);
// Starts the connection's trace in the file at path, emptied. It holds everything typed, so only a regular
// file of the user's own with no other name (a hard link) is taken, never through a symbolic link, and a new
// one is readable by its owner alone; like the log it rolls over past g_logMaxSize. False (said on standard
// error and in the log) when it cannot be opened or is refused. A write that fails later is said once.
bool OpenSessionTrace(struct_conn* conn, const char* path);
void CloseSessionTrace(struct_conn* conn);
void BytesToHex(const char* data, int length, const char* prefix, char* out, size_t outSize);
int StripExtension(char* name);
int BackupFileToOld(const char* path);

// The default diagnostic log path: "Tov.Log" in the per-user state folder.
std::string DefaultLogPath();

// ---------------------------------------------------------------------------------------------------------
// Utility routines
// ---------------------------------------------------------------------------------------------------------

long ReadRegistryValue(const char* subKey, const char* valueName, char* buffer, DWORD bufferSize,
                       HKEY rootKey);
long ReadUserRegistryValue(const char* subKey, const char* valueName, char* buffer, DWORD bufferSize);
void MoveToFront(const std::string& text, std::vector<std::string>* array);
int GetOSVersion();
DWORD ParseNumber(const char* text);
void ShellSortDwords(std::vector<DWORD>* array);
void SplitCommaList(const std::string& text, std::vector<std::string>* array);
void JoinStrings(const std::vector<std::string>* array, int n, const std::string& separator,
                 std::string* output);

constexpr DWORD PARSE_NUMBER_BAD = 999999;
constexpr DWORD PARSE_NUMBER_BAD_DIGIT = 999999999;

// ---------------------------------------------------------------------------------------------------------
// Settings the engine reads (loaded by the settings store)
// ---------------------------------------------------------------------------------------------------------

extern int g_screenRows;
extern int g_doCandeEditing;
extern int g_dontSendBackCande;
extern int g_useAlternateDelimiters;
extern int g_initialAutoflipToLocal;

// ---------------------------------------------------------------------------------------------------------
// Send path
// ---------------------------------------------------------------------------------------------------------

int send_socket(int station, const char* data, int length);
int em2vl(int station, const char* data, int length);
int send_to_host(const char* data, int length, int station);
int send_host_record(struct_host_record* record, int station);
int send_string(const char* text, int station);
int send_record_eor(struct_host_record* record);

// ---------------------------------------------------------------------------------------------------------
// T27 page model, interpreter, transmit, CANDE, terminal operations, screen utilities, typing
// ---------------------------------------------------------------------------------------------------------

struct struct_station_aux {
    short stationIndex;
    BYTE auxByte;
    BYTE reserved[57];
};
static_assert(sizeof(struct_station_aux) == 60, "an auxiliary station record is 60 bytes");

extern struct_station_aux* g_stationAux;

void em_init_page(struct_screen_buf* page);
void init_station_aux();
short em_from_host(int slot, struct_host_record* record);
// A T27 record, or a cut piece of one (marked in its first byte), as the telnet client delivers them: a cut
// piece leaves the record open, and the next part delivered goes on with it.
short em_from_host_delivered(int slot, struct_host_record* record, bool cutPiece);
int SetScreenSize(struct_conn* conn, int columns, int rows);
void SetAutoflipToLocal(int station, int value);
int SetConnScreenPointers(struct_conn* conn);
int TransmitLine(struct_conn* conn);

// T27 in-band codes: field delimiters and display attributes.
enum : BYTE {
    T27_FS = 28,
    T27_GS = 29,
    T27_RS = 30,
    T27_US = 31,
    T27_REVERSE = 14,
    T27_UNDERLINE = 15,
    T27_END_ATTRIBUTES = 23,
    T27_BLINK = 24,
    T27_SECURE = 25,
    T27_BRIGHT = 26,
};

// Page modes of a T27 page.
enum : BYTE {
    PAGE_UNFORMATTED = 1,
    PAGE_FORMS_US = 2,
    PAGE_FORMS_GS = 4,
};

// The fixed EBCDIC-to-ASCII table of ESC command bytes and cursor and page operands.
extern const BYTE g_escOperandMap[256];

void em_determine_page(int station, int page);

// CANDE line editing and local commands.
constexpr int CANDE_EDIT_LIMIT = 4000;
int em_cande_edit(struct_conn* conn, char* data, int length, int limit, int* newLength);
int em_cande_local(int station, struct_host_record* record);

// Transmit and the cursor report.
int em_send_input(int station, struct_screen_buf* page);
int TransmitScreen(struct_conn* conn);
void SendSpecify(struct_conn* conn);
void SetFormXmitToCursor(struct_conn* conn, int value);

// Terminal operations. Ranges are (first << 16) | last; positions are row x columns + column.
int GetPageNumber(struct_conn* conn);
void SetPagePos(struct_conn* conn, int position);
void SetScreenCursor(int station, int position);
int GetScreenCursor(int station);
void SetPageMode(int station, int mode);
int IsFormsMode(int station);
int GetInsertMode(int station);
void SetInsertMode(struct_conn* conn, int value);
BYTE GetReceiveMode(int station);
void SetReceiveMode(int station, int on);
BYTE GetAutoflipToLocal(int station);
void SplitScreenPos(struct_conn* conn, int position, int* column, int* row);
int IsFieldDelimiter(int byte);
int em_check_for_end(struct_screen_buf* page, int position);
int DoKey(int station, int code);
void StepPage(struct_conn* conn, int step);
void SelectPage(int station, int page);
int find_home_pos(int station);
int HomeCursor(int station);
int goto_next_field(int station, int start);
void BackTab(struct_conn* conn);
int GetT27FieldStart(int station, int position, int* kind);
int FindFieldAtCell(struct_conn* conn, int column, int row);
int FindFieldEnd(struct_conn* conn, int position);
int find_end_of_line(struct_conn* conn);
void em_erase_to_end_of_field(struct_conn* conn);
void em_erase_to_end_of_page(struct_conn* conn, struct_screen_buf* page);
void EraseToEndOfPage(struct_conn* conn);
int em_delete_line(int station, struct_screen_buf* page);
int DeleteLine(struct_conn* conn);
int InsertLine(struct_conn* conn);
int ClearScreen(struct_conn* conn);
int BlankScreen(struct_conn* conn);
void SetFormsMode(struct_conn* conn, int on);

// Screen utilities.
// What the cells of a screen show as text, for everything that hands the screen to the user or to other
// programs (painting, selection, clipboard, printing, capture): a visible character as it is, a blank for
// every cell the screen shows blank (NUL, control and code bytes, IBM attribute positions) and for every
// cell of a hidden field (T27 secure, IBM non-display), so that no copy or print can disagree with the
// screen. size = rows x columns cells of screen go to out (at most SCREEN_CELLS); returns the count written.
int ShownScreenText(int termType, const char* screen, int rows, int columns, char* out);
// Whether a screen byte draws as a character: not a control code (C0, DEL) nor one of the C1 codes that have
// no character in the screen's 8-bit table (Windows-1252). Every other byte shows as a blank.
bool ScreenByteHasCharacter(BYTE b);
void ScreenImage(struct_conn* conn);
void DumpScreenToFile(struct_conn* conn);
void EraseToEndOfField(struct_conn* conn);

// Typing and Delete Character.
int EnterChar(struct_conn* conn, int character);
int DoTab(struct_conn* conn);
int DeleteChar(struct_conn* conn);

// ---------------------------------------------------------------------------------------------------------
// IBM screen model, 3270 and 5250 data streams
// ---------------------------------------------------------------------------------------------------------

void InitIBMScreen(int slot);
// Common start of an IBM host record: traces and consumes it, finds the station's connection and screen, and
// steps over the record marker. A record that is not a cut piece ends any carry of the record before it.
// Returns false when the station has no usable screen.
// A record left pending by an earlier call (its bytes-left count below its length) is taken up again:
// `resumeAt` is where its data goes on, and nothing of its start is done twice.
struct struct_ibm_record_view {
    struct_conn* conn;
    struct_screen_buf* screen;
    struct_host_record* record;
    const BYTE* data;
    int length;
    bool cut;
    bool resumed;
    int resumeAt;
};
bool ibm_open_host_record(int slot, struct_host_record* record, struct_ibm_record_view* view);
// Leaves the record's data from `offset` (into the view's data) on pending for the next step.
void ibm_keep_rest(struct_ibm_record_view* view, int offset);
int IBM3270FromHost(int slot, struct_host_record* record);
int IBM5250FromHost(int slot, struct_host_record* record);

// The IBM screen: attribute bytes stand in band (bit 7 set); a field runs from its attribute to the next.
enum : BYTE {
    IBM_ATTR = 0x80,           // the position holds an attribute
    IBM_ATTR_PROTECTED = 0x20, // protected
    IBM_ATTR_NUMERIC = 0x10,   // numeric (3270) / signed numeric (5250)
    IBM_ATTR_AUTO_SKIP = 0x30, // 3270: protected and numeric together
    IBM_ATTR_DISPLAY = 0x0C,   // display bits: 0x00/0x04 normal, 0x08 intensified, 0x0C non-display
    IBM_ATTR_INTENSIFIED = 0x08,
    IBM_ATTR_NON_DISPLAY = 0x0C,
    IBM_ATTR_HIGHLIGHT = 0x42, // highlighting bits: 0x02 blink, 0x40 reverse, 0x42 underscore
    IBM_ATTR_BLINK = 0x02,
    IBM_ATTR_REVERSE = 0x40,
    IBM_ATTR_UNDERSCORE = 0x42,
    IBM_ATTR_MODIFIED = 0x01, // modified data tag
    IBM_ATTR_BASIC = 0x3D,    // the bits a 3270 field attribute sets (all but highlighting and bit 7)
};

// 5250 field words (`ibmAttrs`) at the position of a field's attribute byte.
enum : unsigned short {
    IBM_FW_LENGTH = 0x0FFF,
    IBM_FW_BYPASS = 0x1000,
    IBM_FW_RIGHT_ADJUST = 0x2000,
    IBM_FW_BLANK_FILL = 0x4000,
    IBM_FW_MANDATORY_EXIT = 0x8000,
};

// Attention identifiers.
enum : BYTE {
    AID_NONE = 0x60,
    AID_ENTER = 0x7D,
    AID_PA1 = 0x6C,
    AID_PA2 = 0x6E,
    AID_PA3 = 0x6B,
    AID_CLEAR = 0x6D,
    AID_STRUCTURED_FIELD = 0x88,
    AID_5250_ENTER = 0xF1,
    AID_5250_HELP = 0xF3,
    AID_5250_CLEAR = 0xBD,
    AID_5250_ROLL_DOWN = 0xF4,
    AID_5250_ROLL_UP = 0xF5,
};

// The key codes that SendIBMKey takes.
constexpr int IBM_KEY_PF1 = 1;
constexpr int IBM_KEY_PF24 = 24;
constexpr int IBM_KEY_PA1 = 25;
constexpr int IBM_KEY_PA3 = 27;
constexpr int IBM_KEY_CLEAR = 28;
constexpr int IBM_KEY_ATTN = 30;
constexpr int IBM_KEY_SYSREQ = 31;
constexpr int IBM_KEY_HELP = 61;
constexpr int IBM_KEY_ROLL_DOWN = 67;
constexpr int IBM_KEY_ROLL_UP = 68;
constexpr int IBM_KEY_SYSREQ_5250 = 71;
constexpr int IBM_KEY_ENTER = 125;

// The largest reply a host can ask for: Read Buffer in extended field mode, the AID and cursor address and
// six bytes for every position of the largest screen; then IAC EOR.
constexpr int IBM_OUT_DATA_SIZE = 3 + 6 * MAX_SCREEN_SIZE + 2;
constexpr unsigned short IBM_SF_TO_END = 0xFFFF; // a structured field that runs to the end of the record

// An outbound IBM record: the host record's header with room for the largest reply.
struct struct_ibm_out_record {
    BYTE recordClass;
    BYTE recordKind;
    BYTE reserved1[2];
    short stationNumber;
    BYTE reserved2[2];
    BYTE reserved3[8];
    BYTE reserved4;
    BYTE auxByte;
    BYTE reserved5[4];
    short length; // data bytes
    short bytesLeft;
    BYTE reserved6[23];
    BYTE reserved7;
    char data[IBM_OUT_DATA_SIZE];
};

extern const BYTE g_addrCodes[64];
extern const BYTE g_query3270[98];
extern const BYTE g_aid3270[29];
extern const BYTE g_aid5250[69];

// The IBM screen model.
int ibm_init();
// Screen positions of a connection's IBM screen (0 when the connection has no usable size).
int ibm_screen_size(const struct_conn* conn);
// The cursor as a screen position: a cursor not on the screen (a 5250 write has not placed it) counts as 0.
int ibm_cursor(const struct_screen_buf* screen, int size);
void ibm_clear_screen_buf(struct_conn* conn, struct_screen_buf* screen);

// The 3270 outbound data stream (host to terminal).
int ibm3270_decode_address(int size, BYTE b1, BYTE b2);
// Returns how much of the data it took: all of it, or less when the step's replies used up their share after
// a field and the fields from there on wait for the next step.
int ibm3270_structured_fields(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length,
                              int more);
// Runs the command at the start of the data; 1 when the bytes after it are orders and text.
int ibm3270_command(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length, int more);
void ibm3270_erase_write(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length,
                         int more);
void ibm3270_write(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length, int more);
void ibm3270_erase_all_unprotected(struct_conn* conn, struct_screen_buf* screen);
void ibm3270_wcc(struct_conn* conn, struct_screen_buf* screen, BYTE wcc);
// Walks orders and text; `more` says the data goes on in the next piece, so a split order is kept.
void ibm3270_orders(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length, int more);
void ibm3270_query_reply(struct_conn* conn, struct_screen_buf* screen);

void ibm3270_read_modified(struct_conn* conn, struct_screen_buf* screen);
void ibm3270_read_buffer(struct_conn* conn, struct_screen_buf* screen);
void ibm3270_read_mdt_fields(struct_conn* conn, struct_screen_buf* screen);
void ibm3270_short_read(struct_conn* conn, struct_screen_buf* screen);
void ibm3270_read_typed(struct_conn* conn, struct_screen_buf* screen);
void ibm3270_read_unformatted(struct_conn* conn, struct_screen_buf* screen);

// IBM keys.
int SendIBMKey(int slot, int key);
int DoIBMKey(struct_conn* conn, struct_screen_buf* screen, int key);
void ibm_key_to_aid(struct_screen_buf* screen, int key);

// Field searches; positions are screen positions, -1 none.
int ibm_find_first_input_field(struct_conn* conn, struct_screen_buf* screen);
int ibm_find_next_input_field(struct_conn* conn, struct_screen_buf* screen, int position);
int ibm_find_field_attr(struct_conn* conn, struct_screen_buf* screen, int position);
// The first attribute position from `from` up to, not including, `end` (end when there is none), and the
// last one at or before `from` (-1 when there is none); eight positions at a time where none is an attribute.
int ibm_next_attr(const struct_screen_buf* screen, int from, int end);
int ibm_prev_attr(const struct_screen_buf* screen, int from);
int GetIBMFieldStart(int slot, int position);
int ibm_next_input_field(struct_conn* conn, struct_screen_buf* screen, int position);
int ibm_prev_input_field(struct_conn* conn, struct_screen_buf* screen, int position);
// The end of the field at a position (the screen size when none) and Erase to End of Field on an IBM screen.
int ibm_find_field_end(struct_conn* conn, struct_screen_buf* screen, int position);
void ibm_erase_to_end_of_field(struct_conn* conn, struct_screen_buf* screen);

// Typing on an IBM screen; returns (cursor before << 16) | cursor after.
int ibm_enter_char(struct_conn* conn, int character);

// The 5250 records that the IBM keys send.
void ibm5250_send_aid(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_attn_record(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_sysreq_record(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_help_record(struct_conn* conn, struct_screen_buf* screen, int code);
void ibm5250_field_exit(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_reset(struct_conn* conn, struct_screen_buf* screen);

// The 5250 outbound data stream (host to terminal). Screen addresses in its orders are 1-based row and
// column bytes.
enum : BYTE {
    IBM5250_ESC = 0x04,
    IBM5250_READ_INPUT_FIELDS = 0x42,
    IBM5250_READ_MDT_FIELDS = 0x52,
};
// The position of a 1-based row and column, or -1 when it is not on the screen.
int ibm5250_address(const struct_conn* conn, int row, int column);
// A field word as the screen can hold it: the length kept to its bits and to the positions left on the
// screen after the attribute at `position`.
unsigned short ibm5250_fit_field_word(const struct_conn* conn, int position, unsigned int word);
// An input field: an unprotected attribute whose field word has no bypass bit.
int ibm5250_is_input_field(const struct_screen_buf* screen, int position);
// The last data position of the field whose attribute is at `position`, never past the screen.
int ibm5250_field_last(const struct_conn* conn, const struct_screen_buf* screen, int position);
// Returns how much of the record it took: all of it, or less when the step's replies used up their share
// after a command and the commands from there on wait for the next step.
int ibm5250_records(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length);
// Runs the command at data[0] (the byte after ESC); returns the bytes it consumed, the command byte included.
int ibm5250_command(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length);
// Applies Write To Display orders up to an ESC or the end; returns the bytes consumed.
int ibm5250_wtd_orders(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length);
BYTE ibm5250_attr_from_host(BYTE attribute);
void ibm5250_control_char(struct_conn* conn, struct_screen_buf* screen, BYTE first, BYTE second);
void ibm5250_roll(struct_conn* conn, struct_screen_buf* screen, BYTE directionAndCount, BYTE top,
                  BYTE bottom);
void ibm5250_restore_screen(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length);
void ibm5250_reset_mdt_input(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_reset_mdt_all(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_bypass_all(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_null_modified_fields(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_null_input_fields(struct_conn* conn, struct_screen_buf* screen);
// Clear Format Table: no field definition survives; the text stays.
void ibm5250_clear_format_table(struct_conn* conn, struct_screen_buf* screen);

// The 5250 inbound records (terminal to host), built at outPos; every builder stops where the room ends.
BYTE ibm_attr_to_5250(BYTE attribute);
void ibm5250_cursor_and_aid(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_read_input_fields(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_read_mdt_fields(struct_conn* conn, struct_screen_buf* screen);
// The attribute position of the `firstReadField`-th input field (its first data position in *dataOut), or -1.
int ibm5250_find_field_n(struct_conn* conn, struct_screen_buf* screen, int* dataOut);
int ibm5250_fkey_mask(const struct_screen_buf* screen, BYTE aid);
void ibm5250_read_screen(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_query_reply(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_cancel_invite_reply(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_save_screen(struct_conn* conn, struct_screen_buf* screen);
void ibm5250_read_immediate(struct_conn* conn, struct_screen_buf* screen);
int ibm5250_check_fields(struct_conn* conn, struct_screen_buf* screen);

// ---------------------------------------------------------------------------------------------------------
// Terminal-function codes: what the key maps produce, the view's dispatcher and DoKey perform and macros
// record. Names, mnemonics and key maps are in keyboard/.
// ---------------------------------------------------------------------------------------------------------

enum enum_term_func : int {
    TF_NONE = 0,
    TF_UP = 1,
    TF_DOWN = 2,
    TF_LEFT = 3,
    TF_RIGHT = 4,
    TF_HOME = 5,
    TF_TAB = 6,
    TF_RETURN = 7,
    TF_NEXT_PAGE = 8,
    TF_PREV_PAGE = 9,
    TF_DELETE = 10,
    TF_ERASE_END_LINE = 11,
    TF_INSERT_LINE = 12,
    TF_DELETE_LINE = 13,
    TF_TOGGLE_INSERT = 14,
    TF_TOGGLE_FORMS = 15,
    TF_TOGGLE_RECEIVE = 16,
    TF_AUTO_FLIP_LOCAL = 17,
    TF_SET_RECEIVE = 18,
    TF_SET_LOCAL = 19,
    TF_CAPTURE_ASCII = 20,
    TF_ADD_SCREEN_LOG = 21,
    TF_SPECIFY = 22,
    TF_XMIT = 23,
    TF_XMIT_LINE = 24,
    TF_PRINT_SCREEN = 25,
    TF_CLEAR_SCREEN = 26,
    TF_BACK_TAB = 27,
    TF_ERASE_END_PAGE = 28,
    TF_BLANK_SCREEN = 29,
    TF_RES03 = 30,
    TF_PF01 = 31,
    TF_PF02 = 32,
    TF_PF03 = 33,
    TF_PF04 = 34,
    TF_PF05 = 35,
    TF_PF06 = 36,
    TF_PF07 = 37,
    TF_PF08 = 38,
    TF_PF09 = 39,
    TF_PF10 = 40,
    TF_PF11 = 41,
    TF_PF12 = 42,
    TF_PF13 = 43,
    TF_PF14 = 44,
    TF_PF15 = 45,
    TF_PF16 = 46,
    TF_PF17 = 47,
    TF_PF18 = 48,
    TF_PF19 = 49,
    TF_PF20 = 50,
    TF_PF21 = 51,
    TF_PF22 = 52,
    TF_PF23 = 53,
    TF_PF24 = 54,
    TF_PA01 = 55,
    TF_PA02 = 56,
    TF_PA03 = 57,
    TF_ATTENTION = 58,
    TF_SYSTEM_REQUEST = 59,
    TF_HELP = 60,
    TF_ROLL_UP = 61,
    TF_ROLL_DOWN = 62,
    // 63 is not assigned.
    TF_USER_MACRO01 = 64,
    TF_USER_MACRO02 = 65,
    TF_USER_MACRO03 = 66,
    TF_USER_MACRO04 = 67,
    TF_USER_MACRO05 = 68,
    TF_USER_MACRO06 = 69,
    TF_USER_MACRO07 = 70,
    TF_USER_MACRO08 = 71,
    TF_USER_MACRO09 = 72,
    TF_USER_MACRO10 = 73,
    TF_USER_MACRO11 = 74,
    TF_USER_MACRO12 = 75,
    TF_END_OF_LINE = 76,
    TF_FIELD_EXIT = 77,
    TF_RESET = 78,
    TF_MAX = 79,
};
