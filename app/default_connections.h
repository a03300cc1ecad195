// The default connections: the sessions opened by themselves at start-up, kept in the profile section
// "Default Connections" under the keys UserConnect001 to UserConnect012, one "host;port;type;station;" each.
#pragma once

#include "session_request.h"

#include <string>

constexpr int DEFAULT_CONN_ROWS = 12;
extern const char* const kDefaultConnSection;

// "UserConnect" and the number in three digits.
std::string DefaultConnKey(int number);
// "TD830", "3270", "5250", or "Any" for every other type.
const char* DefaultConnTypeWord(int termType);
// The type of a word, compared exactly; TT_ANY for any other word.
int DefaultConnTypeFromWord(const std::string& word);
// A TCP port that a row may hold: 1 to 65535.
bool IsValidDefaultConnPort(int port);

// Reads one profile value into the row; true when the row is valid (a host and a valid port).
bool ParseDefaultConnection(const std::string& value, struct_default_conn* row);
// The profile value of a row: host, port, type word and station, each followed by ";".
std::string FormatDefaultConnection(const char* host, int port, int termType, const char* station);

// Fills rows with the valid rows of the profile in key order and returns their number (0 to 12).
int ReadDefaultConnections(struct_default_conn rows[DEFAULT_CONN_ROWS]);
// Writes every open connection under the key of its slot and empties every other key, so that no stale
// row of an earlier save opens a session.
void SaveOpenConnectionsAsDefaults();
// Empties all twelve keys.
void DeleteDefaultConnections();

// The messages of the two session commands.
extern const char* const kDefaultConnsSavedText;
extern const char* const kDefaultConnsDeletedText;
