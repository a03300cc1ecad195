// What a session window computes before and around its connection, as plain functions: the session text
// that names a connection (the document path "Connection host,type,device,port"), the New Connection
// dialog's lists and rules, the titles, the recent-host entry, the autosized font and the poll results.
#pragma once

#include "engine.h"
#include "wingdi.h"

#include <string>
#include <vector>

// A connection request: one default-connection row, and the layout of a session view's request block.
struct struct_default_conn {
    char host[80];
    int termType;
    int port;
    char device[32];
};
static_assert(sizeof(struct_default_conn) == 120, "a connection request is 120 bytes");

constexpr int TELNET_PORT = 23;
constexpr int MAX_TCP_PORT = 65535;

// The prefix of a session text.
extern const char* const kConnectionPrefix; // "Connection "

// Copies text into a fixed field, cut to leave room for the terminator, which it always writes.
void CopyTextField(char* field, size_t size, const char* text);

// TRUE when the path begins with "Connection " (case-sensitive, the blank included).
BOOL IsConnectionPath(const char* path);

// Reads a session text into the request (zeroed first, type TT_ANY) and the type text as written. A text
// that is not a session text leaves the request zeroed. Returns whether it was a session text.
bool ParseConnectionPath(const std::string& path, struct_default_conn* request, std::string* typeText);

// The session text of a request: "Connection " host, then the type text, device and port as fields, each
// written only when it differs from its default (type TT_ANY, no device, port 23).
std::string BuildConnectionPath(const struct_default_conn& request, const std::string& typeText);

// "device on host - Connected", or "host - Connected" without a device.
std::string BuildSessionTitle(const char* device, const char* host);
// The caption while connecting: host " - Trying...".
std::string BuildTryingCaption(const char* host);
// The remembered entry of a session: host ":" device.
std::string RecentHostEntry(const char* host, const char* device);

// The port rule of the New Connection dialog: blanks skipped, an empty text is port 23, else the leading
// decimal number, which must be from 1 to 65535.
enum enum_port_parse { PORT_OK, PORT_BAD };
enum_port_parse ParsePortText(const std::string& text, int* port);
extern const char* const kBadPortText;    // "Enter a TCP port number greater than zero, ..."
extern const char* const kBadPortCaption; // "Bad TCP port number"

// The emulation table of the dialog: code and name, in combo-box order after the "any" entry.
struct struct_emulation_name {
    int termType;
    const char* name;
};
extern const struct_emulation_name g_emulationNames[3];
extern const char* const kAnyEmulationText; // "T27, 5250, or 3270"
// The terminal type an emulation text asks for: a name of the table exactly, else TT_ANY. typeText gets
// the name when one matched, else is emptied.
int EmulationFromText(const std::string& text, std::string* typeText);

// The host and station lists of the New Connection dialog from the remembered "host:station" entries.
// With a fixed station the station list is that station alone.
void BuildHostnameLists(const std::vector<std::string>& recentHosts, const std::string& fixedStation,
                        std::vector<std::string>* hosts, std::vector<std::string>* stations);
// The station of the most recent entry for a host; false when no entry names that host.
bool StationForHost(const std::vector<std::string>& recentHosts, const std::string& host,
                    std::string* station);

// The screen rows to assume without a connection: the setting when it is one the engine accepts, else 24.
int ClampedScreenRows(int setting);

// The font request when autosizing to a client area: cell height cy / (rows + 1), width cx / (cols + 1).
LOGFONT AutosizeLogFont(const LOGFONT& base, int cx, int cy, int rows, int cols);

// Whether a poll result ends the session: closed, error, 4, or a socket error code.
bool IsPollFailure(int result);
// Whether a transmit result is a socket failure (a code above 10000).
bool IsTransmitFailure(int result);

// Row and column of a screen position on an 80-column screen.
void SplitCursorPosition(int position, int* row, int* column);

// The cells a range result covers as rectangles of whole cells: one partial row when first and last are on
// the same row, else the full width of every row from first to last. Positions are row x 80 + column.
struct struct_cell_span {
    int row;
    int firstColumn;
    int columns;
};
std::vector<struct_cell_span> RangeSpans(int first, int last);
