/*
 * Parses and builds the "Connection host,type,device,port" text that names a connection request,
 * along with the captions and "host:device" recent-host entries shown around a connection.
 * BuildConnectionPath leaves out trailing fields that hold their defaults (no emulation, no
 * device, the telnet port), and ParseConnectionPath puts those defaults back. Ports from a path
 * and from the dialog pass through the same bounded digit scan, so huge numbers stay out of range
 * instead of wrapping. Further helpers check poll and send results, clamp the row count, scale a
 * font to a window and split positions into 80-column rows.
 */
#include "session_request.h"

#include "number_scan.h"

#include <cstring>

const char* const kConnectionPrefix = "Connection ";
const char* const kBadPortText =
    "Enter a TCP port number greater than zero, or leave it blank for the telnet port (23)";
const char* const kBadPortCaption = "Bad TCP port number";
const char* const kAnyEmulationText = "T27, 5250, or 3270";

const struct_emulation_name g_emulationNames[3] = {
    {TT_TD830, "Unisys T27"},
    {TT_IBM3270, "IBM 3278"},
    {TT_IBM5250, "IBM 5250"},
};

namespace {
// The length of kConnectionPrefix, including its trailing space.
constexpr size_t kPrefixLength = 11;

// The field at pos up to the next comma; pos moves past that comma.
std::string next_field(const std::string& text, size_t* pos) {
    // Past the end the field is empty, so fields missing from a short path read as empty.
    if (*pos >= text.size()) return std::string();
    size_t comma = text.find(',', *pos);
    // For "h,,dev" the calls yield "h", then "", then "dev", and pos ends at 6.
    std::string field = text.substr(*pos, comma == std::string::npos ? std::string::npos : comma - *pos);
    *pos = comma == std::string::npos ? text.size() : comma + 1;
    return field;
}

// A decimal field as the C library's atoi reads it, kept from overflowing.
bool decimal_value(const std::string& text, int* value) {
    uint32_t v = 0;
    const char* end = ScanDecimal32(text.c_str(), &v);
    // A scan that reports no number leaves value untouched.
    if (!end) return false;
    *value = static_cast<int>(v);
    return true;
}

// A port of a session text as a number that cannot wrap: digits past the valid range stay out of range.
int path_port(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= MAX_TCP_PORT) value = value * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -value : value);
}
} // namespace

void CopyTextField(char* field, size_t size, const char* text) {
    if (!field || size == 0) return;
    size_t n = text ? std::strlen(text) : 0;
    // Truncation keeps room for the terminator: with size 8, a 12-character text copies 7
    // characters plus the NUL.
    if (n > size - 1) n = size - 1;
    if (n) std::memcpy(field, text, n);
    field[n] = 0;
}

BOOL IsConnectionPath(const char* path) {
    // Only the prefix is compared; the text after it is not checked here.
    return path && std::strncmp(path, kConnectionPrefix, kPrefixLength) == 0 ? TRUE : FALSE;
}

bool ParseConnectionPath(const std::string& path, struct_default_conn* request, std::string* typeText) {
    // The request is cleared and its defaults set before the prefix check, so a false result still
    // leaves a reset request and an empty typeText.
    std::memset(request, 0, sizeof *request);
    request->termType = TT_ANY;
    typeText->clear();
    if (!IsConnectionPath(path.c_str())) return false;
    std::string rest = path.substr(kPrefixLength);
    size_t pos = 0;
    CopyTextField(request->host, sizeof request->host, next_field(rest, &pos).c_str());
    *typeText = next_field(rest, &pos);
    if (!typeText->empty()) {
        int type = 0;
        // The dialog writes the emulation's name here; an older text may hold the type's number.
        if (!decimal_value(*typeText, &type)) type = EmulationFromText(*typeText, nullptr);
        request->termType = type;
    }
    CopyTextField(request->device, sizeof request->device, next_field(rest, &pos).c_str());
    int port = path_port(next_field(rest, &pos));
    // Both an empty port field and "0" become the telnet port.
    request->port = port == 0 ? TELNET_PORT : port;
    return true;
}

std::string BuildConnectionPath(const struct_default_conn& request, const std::string& typeText) {
    std::string path = kConnectionPrefix;
    path += request.host;
    int fields = 0;
    // Commas are added up to the field's index, so later fields keep their position: host "h" with
    // device "d" only gives "Connection h,,d".
    auto pad_to = [&](int count) {
        while (fields < count) {
            path += ',';
            ++fields;
        }
    };
    if (request.termType != TT_ANY) {
        pad_to(1);
        path += typeText;
    }
    if (request.device[0]) {
        pad_to(2);
        path += request.device;
    }
    if (request.port != TELNET_PORT) {
        pad_to(3);
        path += std::to_string(request.port);
    }
    return path;
}

std::string BuildSessionTitle(const char* device, const char* host) {
    std::string title;
    if (device && device[0]) {
        title += device;
        title += " on ";
    }
    title += host ? host : "";
    title += " - Connected";
    return title;
}

std::string BuildTryingCaption(const char* host) {
    return std::string(host ? host : "") + " - Trying...";
}

std::string RecentHostEntry(const char* host, const char* device) {
    return std::string(host ? host : "") + ":" + (device ? device : "");
}

enum_port_parse ParsePortText(const std::string& text, int* port) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    // Blank or whitespace-only text means the telnet port.
    if (i == text.size()) {
        *port = TELNET_PORT;
        return PORT_OK;
    }
    int value = path_port(text.substr(i));
    if (value <= 0 || value > MAX_TCP_PORT) return PORT_BAD;
    *port = value;
    return PORT_OK;
}

int EmulationFromText(const std::string& text, std::string* typeText) {
    if (typeText) typeText->clear();
    for (const auto& entry : g_emulationNames) {
        // The match is exact and case-sensitive against the three display names.
        if (text == entry.name) {
            if (typeText) *typeText = entry.name;
            return entry.termType;
        }
    }
    return TT_ANY;
}

void BuildHostnameLists(const std::vector<std::string>& recentHosts, const std::string& fixedStation,
                        std::vector<std::string>* hosts, std::vector<std::string>* stations) {
    hosts->clear();
    stations->clear();
    bool fixed = !fixedStation.empty();
    // With a fixed station it is the only station offered; recent entries then add only hosts.
    if (fixed) stations->push_back(fixedStation);
    auto add_unique = [](std::vector<std::string>* list, const std::string& text) {
        for (const std::string& have : *list)
            if (have == text) return;
        list->push_back(text);
    };
    for (const std::string& entry : recentHosts) {
        size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        add_unique(hosts, entry.substr(0, colon));
        if (!fixed) add_unique(stations, entry.substr(colon + 1));
    }
}

bool StationForHost(const std::vector<std::string>& recentHosts, const std::string& host,
                    std::string* station) {
    for (const std::string& entry : recentHosts) {
        size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        // The compare matches the text before the colon, and the length check makes that a
        // whole-host match; the first matching entry wins.
        if (entry.compare(0, colon, host) == 0 && colon == host.size()) {
            *station = entry.substr(colon + 1);
            return true;
        }
    }
    return false;
}

int ClampedScreenRows(int setting) {
    // Any setting outside 20 to 40, for example 50, falls back to 24.
    return setting >= 20 && setting <= 40 ? setting : 24;
}

LOGFONT AutosizeLogFont(const LOGFONT& base, int cx, int cy, int rows, int cols) {
    LOGFONT font = base;
    if (rows < 1) rows = 1;
    if (cols < 1) cols = 1;
    // One spare row and column of slack: a 500-pixel height with 24 rows gives a font 20 high.
    font.lfHeight = cy / (rows + 1);
    font.lfWidth = cx / (cols + 1);
    return font;
}

bool IsPollFailure(int result) {
    return result == RD_CLOSED || result == RD_ERROR || result == 4 || result > 10000;
}

bool IsTransmitFailure(int result) {
    return result > 10000;
}

void SplitCursorPosition(int position, int* row, int* column) {
    // A negative position becomes 0; position 170 gives row 2, column 10.
    if (position < 0) position = 0;
    *row = position / 80;
    *column = position % 80;
}

std::vector<struct_cell_span> RangeSpans(int first, int last) {
    std::vector<struct_cell_span> spans;
    if (first < 0 || last < 0) return spans;
    // The ends may come in either order.
    if (last < first) std::swap(first, last);
    int firstRow = first / 80, lastRow = last / 80;
    if (firstRow == lastRow) {
        // A range within one row keeps its exact columns: 85 to 90 gives row 1, column 5, length
        // 6.
        spans.push_back({firstRow, first % 80, last % 80 - first % 80 + 1});
        return spans;
    }
    // Screens never exceed the largest page; a wild range from a key operation stays bounded.
    if (lastRow - firstRow > MAX_SCREEN_SIZE / 80) lastRow = firstRow + MAX_SCREEN_SIZE / 80;
    for (int row = firstRow; row <= lastRow; ++row)
        spans.push_back({row, 0, 80});
    return spans;
}
