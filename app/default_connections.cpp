#include "default_connections.h"

#include "engine.h"
#include "profile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

const char* const kDefaultConnSection = "Default Connections";
const char* const kDefaultConnsSavedText = "All open connections have been saved.";
const char* const kDefaultConnsDeletedText =
    "The emulator will no longer make any connections automatically at startup.";

namespace {
constexpr int kMaxPort = 65535;

// The leading decimal number of a field, as atoi reads it, except that a number too large for a port
// reads as 0 instead of wrapping round into a port that was never written.
int leading_port_number(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kMaxPort) return 0;
    }
    return static_cast<int>(negative ? -value : value);
}

void copy_cut(char* to, size_t size, const std::string& from) {
    std::snprintf(to, size, "%s", from.c_str());
}
} // namespace

std::string DefaultConnKey(int number) {
    char key[32];
    std::snprintf(key, sizeof key, "UserConnect%03d", number);
    return key;
}

const char* DefaultConnTypeWord(int termType) {
    switch (termType) {
    case TT_TD830: return "TD830";
    case TT_IBM3270: return "3270";
    case TT_IBM5250: return "5250";
    default: return "Any";
    }
}

int DefaultConnTypeFromWord(const std::string& word) {
    if (word == "TD830") return TT_TD830;
    if (word == "3270") return TT_IBM3270;
    if (word == "5250") return TT_IBM5250;
    return TT_ANY;
}

bool IsValidDefaultConnPort(int port) {
    return port > 0 && port <= kMaxPort;
}

bool ParseDefaultConnection(const std::string& value, struct_default_conn* row) {
    std::memset(row, 0, sizeof *row);
    row->termType = TT_ANY;
    size_t semis[4];
    size_t from = 0;
    for (int i = 0; i < 4; ++i) {
        size_t found = value.find(';', from);
        // A missing semicolon stands where the one before it stands, so its field and all after read empty.
        if (found == std::string::npos) {
            if (i == 0) return false;
            for (int j = i; j < 4; ++j)
                semis[j] = semis[i - 1];
            break;
        }
        semis[i] = found;
        from = found + 1;
    }
    auto field = [&](int i) {
        size_t start = semis[i - 1] + 1;
        return semis[i] > semis[i - 1] ? value.substr(start, semis[i] - start) : std::string();
    };
    copy_cut(row->host, sizeof row->host, value.substr(0, semis[0]));
    row->port = leading_port_number(field(1));
    row->termType = DefaultConnTypeFromWord(field(2));
    copy_cut(row->device, sizeof row->device, field(3));
    return row->host[0] != 0 && IsValidDefaultConnPort(row->port);
}

std::string FormatDefaultConnection(const char* host, int port, int termType, const char* station) {
    return std::string(host) + ";" + std::to_string(port) + ";" + DefaultConnTypeWord(termType) + ";" +
           station + ";";
}

int ReadDefaultConnections(struct_default_conn rows[DEFAULT_CONN_ROWS]) {
    int count = 0;
    for (int number = 1; number <= DEFAULT_CONN_ROWS; ++number) {
        std::string value = GetAppProfileString(kDefaultConnSection, DefaultConnKey(number).c_str(), "");
        if (value.empty()) continue;
        // An invalid row's slot is filled again by the next value.
        if (ParseDefaultConnection(value, &rows[count])) ++count;
    }
    return count;
}

void SaveOpenConnectionsAsDefaults() {
    SettingsSaveScope save;
    for (int number = 1; number <= DEFAULT_CONN_ROWS; ++number) {
        std::string value;
        if (g_connTable && number <= g_maxConns) {
            const struct_conn& conn = g_connTable[number];
            // The record's type is the one the session asked for (TT_ANY included), so every open session
            // is written and reconnects the way it was opened.
            if (conn.inUse != 0 && IsValidDefaultConnPort(conn.port)) {
                char host[sizeof conn.host + 1] = {};
                char station[sizeof conn.stationName + 1] = {};
                std::memcpy(host, conn.host, sizeof conn.host);
                std::memcpy(station, conn.stationName, sizeof conn.stationName);
                value = FormatDefaultConnection(host, conn.port, conn.termType, station);
            }
        }
        WriteAppProfileString(kDefaultConnSection, DefaultConnKey(number).c_str(), value.c_str());
    }
}

void DeleteDefaultConnections() {
    SettingsSaveScope save;
    for (int number = 1; number <= DEFAULT_CONN_ROWS; ++number)
        WriteAppProfileString(kDefaultConnSection, DefaultConnKey(number).c_str(), "");
}
