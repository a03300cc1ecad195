// Private profiles (INI files) with the Windows rules: section and key names compare without regard to
// ASCII letter case, names and values are trimmed of blanks, a value enclosed in matching quotes loses them,
// CRLF and LF lines are both read, and every other byte is kept as it is. A missing file reads as an empty
// one; the first write creates it. Writes replace the whole file atomically, so a crash or a full disk leaves
// the old profile or the new one, never half of either; a profile that is a symbolic link stays one, and
// the file it leads to is replaced. Lines a write does not touch keep their bytes. Each write holds the
// folder lock of file_lock.h from its read to its replacement; callers that make many writes at once group
// them in a SettingsSaveScope.
#pragma once

#include "settings_save.h"
#include "wintypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Copies the value of key in section into buffer (at most size - 1 characters, always terminated) and returns
// the number of characters copied. An absent key gives defaultValue (null: empty) without trailing blanks.
// A null key lists the section's keys, a null section the file's sections: each name terminated, the list
// ended by a second terminator; a list that does not fit is cut and the result is size - 2.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName);
// The value as a decimal integer with an optional sign; an absent or empty value gives defaultValue, a value
// without digits 0. Negative numbers come back as their two's complement, as on Windows.
UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* fileName);
// All "key=value" lines of a section, each terminated, the list ended by a second terminator (cut as above).
DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size, const char* fileName);
// Sets key in section to value, adding the section or the key when they are missing. A null value removes
// the key, a null key the whole section. A value holding a line break is cut there: the file has no way to
// carry one. Names that the file could not carry (line breaks, "=" in a key, "]" in a section) are refused.
// Returns FALSE when nothing could be written.
BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

struct ProfileWrite {
    std::string section;
    std::string key;
    std::string value;
};
// Sets each key in its section to its value, in order, as WritePrivateProfileStringA does, with one read and
// one write of the file for all of them. Returns how many were taken (a write with names the file could not
// carry is skipped), or -1 when the file could not be written, which then keeps none of them.
int WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, const char* fileName);
// Replaces every line of section (the first of that name) with the "key=value" lines of data, each
// terminated, the list ended by a second terminator, in one write of the file; a missing section is added.
// A line is cut at a line break; one that would not read back as an entry is left out. Returns FALSE when
// nothing could be written.
BOOL WritePrivateProfileSectionA(const char* section, const char* data, const char* fileName);

// The application profile: the four profile operations of the application object over the INI file that
// it locates at start-up. Until a file is set, reads give their defaults and writes fail.
// The UTF-8 byte-order mark that an editor may put before an INI text's first line; no part of that line.
constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
// The length of the mark at the text's start: 3, or 0 when it has none.
inline size_t LeadingByteOrderMark(std::string_view text) {
    return text.starts_with(UTF8_BYTE_ORDER_MARK) ? UTF8_BYTE_ORDER_MARK.size() : 0;
}

constexpr DWORD APP_PROFILE_VALUE_MAX = 4095; // longest value a string read returns

void SetAppProfileName(const std::string& fileName);
const std::string& GetAppProfileName();
UINT GetAppProfileInt(const char* section, const char* key, int defaultValue);
std::string GetAppProfileString(const char* section, const char* key, const char* defaultValue = nullptr);
BOOL WriteAppProfileInt(const char* section, const char* key, int value);
BOOL WriteAppProfileString(const char* section, const char* key, const char* value);
int WriteAppProfileStrings(const std::vector<ProfileWrite>& writes);
// The section's lines as GetPrivateProfileSectionA gives them, however long the section (a line may hold a
// terminator that the file held); and its replacement by such lines in one write.
std::vector<std::string> GetAppProfileSection(const char* section);
BOOL WriteAppProfileSection(const char* section, const std::vector<std::string>& lines);
// Reads the section's lines, lets edit change them and writes them back as WriteAppProfileSection does,
// all under one hold of the lock, so that what another copy wrote to the section meanwhile is what edit
// sees and keeps. In a save scope this happens at the scope's end: what edit reads must live until then.
BOOL EditAppProfileSection(const char* section, std::function<void(std::vector<std::string>*)> edit);

// The end of the outermost SettingsSaveScope: the profile writes it collected on this thread are made.
void CommitCollectedProfileWrites();
