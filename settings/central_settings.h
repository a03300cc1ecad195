// Centralized settings: an INI-style text that an administrator keeps on a server and that start-up writes
// into the local profile before the settings are loaded, so a central value overrides the local one.
#pragma once

#include <string>

enum enum_central_result {
    CSR_OK = 0,                // the text was read to its end and held at least one section header
    CSR_URL_NOT_OPENED = 1301, // no text: bad URL, no answer in time, or an answer other than success
    CSR_EXCEPTION = 1302,      // the text broke off (too long, cut, stalled); nothing was written
    CSR_NO_SECTION = 1303,     // the text held no section header, so nothing was written
};

// Writes every value line of the text into the application profile under the section last named and sets
// count to the number written. A leading UTF-8 byte-order mark is skipped. Lines end at LF, CR or CR LF,
// and no line end is ever written. A line under no section or under a blank one, a blank key, a line
// holding a NUL, and a line the profile refuses are skipped. Keys and values are written as they stand (the
// profile trims them when it reads them).
enum_central_result ApplyCentralizedSettings(const std::string& text, int* count);
