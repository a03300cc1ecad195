#include "profile.h"

#include "ascii_case.h"
#include "atomic_file.h"
#include "diagnostics.h"
#include "file_lock.h"
#include "paths.h"
#include "regular_file.h"
#include "settings_save.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A profile is a few kilobytes; one of many megabytes is damaged, and reading all of it would stall every
// settings call. Its beginning is read, and it is never written (that would cut off the rest).
constexpr size_t kProfileMaxBytes = 4u << 20;
// Room for a key and a full value, each at its limit; the rest of a longer line is kept but not read.
constexpr size_t kLineReadMax = 2 * (APP_PROFILE_VALUE_MAX + 1);

// The blanks Windows trims around names and values (Ctrl+Z included, an old end-of-file mark).
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == 0x1a;
}

std::string trim(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && is_blank(s[first]))
        ++first;
    while (last > first && is_blank(s[last - 1]))
        --last;
    return s.substr(first, last - first);
}

enum class LineKind { Blank, Section, Entry };

struct Line {
    std::string text; // the bytes of the line without its '\n' (a CR before it stays here)
    LineKind kind = LineKind::Blank;
    std::string name;  // section name or key
    std::string value; // entry value, trimmed
    bool hasValue = false;
};

void classify(Line* line) {
    std::string t = trim(line->text.size() > kLineReadMax ? line->text.substr(0, kLineReadMax) : line->text);
    line->name.clear();
    line->value.clear();
    line->hasValue = false;
    if (t.empty()) {
        line->kind = LineKind::Blank;
        return;
    }
    size_t close = t[0] == '[' ? t.find(']') : std::string::npos;
    if (close != std::string::npos) {
        line->kind = LineKind::Section;
        line->name = t.substr(1, close - 1);
        return;
    }
    line->kind = LineKind::Entry;
    size_t eq = t.find('=');
    if (eq == std::string::npos) {
        line->name = t; // a line without "=" is a key without value, as Windows reads it
        return;
    }
    line->name = trim(t.substr(0, eq));
    line->value = trim(t.substr(eq + 1));
    line->hasValue = true;
}

struct Profile {
    std::vector<Line> lines;
    bool crlf = false; // the file ends its lines with CR LF; new lines follow it
    bool bom = false;  // the file begins with a byte-order mark, which is no part of its first line
};

void parse_profile(const std::string& data, const char* fileName, Profile* p) {
    // The mark stays out of the first line, so its section reads and is written in place; a save keeps it.
    size_t start = LeadingByteOrderMark(data);
    p->bom = start != 0;
    size_t longLines = 0, firstLongLine = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        Line line;
        line.text = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (p->lines.empty() && end != std::string::npos)
            p->crlf = !line.text.empty() && line.text.back() == '\r';
        if (line.text.size() > kLineReadMax && longLines++ == 0) firstLongLine = p->lines.size() + 1;
        classify(&line);
        p->lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (longLines)
        ReportDiagnostic(
            "Profile \"%s\": %zu line(s) longer than %zu characters, the first is line %zu; only "
            "their beginning is read",
            fileName, longLines, kLineReadMax, firstLongLine);
}

// What a profile file held when it was last read, and whether that can be used again without reading it.
struct CachedProfile {
    std::string path;
    FileReadResult state = FileReadResult::Missing;
    struct stat info {};
    bool trusted = false;
    std::string data; // the bytes the copy was made of (of a file read whole)
    Profile profile;
};

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// File times tick coarsely (a few milliseconds; whole seconds on some file systems), so a change made just
// after a read can leave them as they were. A copy is trusted only when the file had been still for longer
// than that before the read began; until then every call reads the file again.
bool still_before(const struct stat& info, const timespec& readStart) {
    const time_t margin = 2;
    const timespec& changed = info.st_ctim.tv_sec > info.st_mtim.tv_sec ? info.st_ctim : info.st_mtim;
    return changed.tv_sec + margin < readStart.tv_sec;
}

std::list<CachedProfile> g_profileCache; // most recently used first
constexpr size_t kCachedProfiles = 4;

// The faults of a profile that stay until someone mends it: every read or save of the file meets them
// again, so the log is told once, and the user at the first save that meets one. A save of the file that
// is made shows it mended, as a read that takes it whole does for the faults of a read; meeting one after
// that is a fresh fault, told again. Guarded by g_profileMutex.
enum class LastingFault { TooLarge, NotRegular, Unreadable, ReadOnly, WouldGrow };

struct LastingFaultSeen {
    std::string path;
    LastingFault fault;
    bool told = false;
    bool logged = false; // the log file holds the line of it
};

std::vector<LastingFaultSeen> g_lastingFaults;

bool met_at_read(LastingFault fault) {
    return fault == LastingFault::TooLarge || fault == LastingFault::NotRegular ||
           fault == LastingFault::Unreadable;
}

// Logs logText when the fault is fresh; in an open save, notes the failure, with userText for the user
// when the fault was not told before (a write outside a save leaves telling to the next save).
void note_lasting_fault(const std::string& path, LastingFault fault, const std::string& logText,
                        const std::string& userText) {
    auto seen = std::find_if(g_lastingFaults.begin(), g_lastingFaults.end(),
                             [&](const LastingFaultSeen& s) { return s.path == path && s.fault == fault; });
    if (seen == g_lastingFaults.end()) {
        seen = g_lastingFaults.insert(g_lastingFaults.end(), LastingFaultSeen{path, fault});
        if (!logText.empty()) seen->logged = ReportDiagnostic("%s", logText.c_str());
    }
    if (userText.empty() || !SettingsSaveOpen()) return;
    NoteSettingsSaveFailure(userText, !seen->told, seen->logged);
    seen->told = true;
}

void forget_lasting_faults(const std::string& path, bool onlyThoseOfARead) {
    std::erase_if(g_lastingFaults, [&](const LastingFaultSeen& s) {
        return s.path == path && (!onlyThoseOfARead || met_at_read(s.fault));
    });
}

LastingFault read_fault(FileReadResult state) {
    return state == FileReadResult::TooLarge     ? LastingFault::TooLarge
           : state == FileReadResult::NotRegular ? LastingFault::NotRegular
                                                 : LastingFault::Unreadable;
}

// previous is what the file held at an earlier read, if anything: when the file holds the same bytes again
// (one that was written moments ago cannot be trusted yet, and is read at every call), its copy is kept
// rather than made again.
CachedProfile read_profile(const char* fileName, const struct stat& seen, CachedProfile* previous) {
    CachedProfile entry;
    entry.path = fileName;
    timespec readStart;
    clock_gettime(CLOCK_REALTIME, &readStart);
    std::string data;
    entry.state = ReadRegularFile(fileName, kProfileMaxBytes, &data, &entry.info);
    const int readError = errno;
    if (entry.state == FileReadResult::Ok || entry.state == FileReadResult::Missing)
        forget_lasting_faults(entry.path, true);
    switch (entry.state) {
    case FileReadResult::Ok:
        if (previous && previous->state == FileReadResult::Ok && previous->data == data) {
            entry.profile = std::move(previous->profile);
            entry.data = std::move(previous->data);
            entry.trusted = still_before(entry.info, readStart);
            return entry;
        }
        break;
    case FileReadResult::Missing: return entry;
    case FileReadResult::TooLarge: {
        // A cut line is not read as a shorter one.
        size_t lastBreak = data.rfind('\n');
        data.erase(lastBreak == std::string::npos ? 0 : lastBreak + 1);
        note_lasting_fault(entry.path, LastingFault::TooLarge,
                           "Profile \"" + entry.path + "\" is larger than " +
                               std::to_string(kProfileMaxBytes) +
                               " bytes: only its beginning is read, and it is not written",
                           std::string());
        break;
    }
    case FileReadResult::NotRegular:
        note_lasting_fault(entry.path, LastingFault::NotRegular,
                           "Profile \"" + entry.path +
                               "\" is not a regular file: it is neither read nor written",
                           std::string());
        break;
    case FileReadResult::Failed:
        note_lasting_fault(entry.path, LastingFault::Unreadable,
                           "Profile \"" + entry.path + "\" cannot be read (" + std::strerror(readError) +
                               "): it is not written",
                           std::string());
        entry.info = seen;
        break;
    }
    parse_profile(data, fileName, &entry.profile);
    if (entry.state == FileReadResult::Ok) entry.data = std::move(data);
    entry.trusted = still_before(entry.info, readStart);
    return entry;
}

// The profile as the file holds it now: the copy kept from an earlier call while the file has not changed
// since, else read afresh. Call with g_profileMutex held; the result stays valid until the next call.
CachedProfile& current_profile(const char* fileName) {
    static CachedProfile missing;
    struct stat seen;
    if (::stat(fileName, &seen) != 0) {
        forget_lasting_faults(fileName, true);
        missing = CachedProfile();
        missing.path = fileName;
        return missing;
    }
    CachedProfile previous;
    for (auto it = g_profileCache.begin(); it != g_profileCache.end(); ++it) {
        if (it->path != fileName) continue;
        if (it->trusted && same_file(it->info, seen)) {
            g_profileCache.splice(g_profileCache.begin(), g_profileCache, it);
            return g_profileCache.front();
        }
        previous = std::move(*it);
        g_profileCache.erase(it);
        break;
    }
    g_profileCache.push_front(read_profile(fileName, seen, &previous));
    if (g_profileCache.size() > kCachedProfiles) g_profileCache.pop_back();
    return g_profileCache.front();
}

void forget_profile(const std::string& fileName) {
    g_profileCache.remove_if([&](const CachedProfile& entry) { return entry.path == fileName; });
}

// Writes the changed copy to the file; false, with a line in the log, when the file was not replaced. A
// profile is never written larger than what a read takes in, so what is saved is read back whole.
bool save_profile(CachedProfile& entry) {
    std::string out(entry.profile.bom ? UTF8_BYTE_ORDER_MARK : std::string_view());
    for (const Line& line : entry.profile.lines) {
        out += line.text;
        out += '\n';
    }
    CachedProfile saved;
    saved.path = entry.path;
    saved.profile = std::move(entry.profile);
    forget_profile(saved.path);
    if (out.size() > kProfileMaxBytes) {
        note_lasting_fault(saved.path, LastingFault::WouldGrow,
                           "Profile \"" + saved.path + "\" would grow to " + std::to_string(out.size()) +
                               " bytes, beyond the " + std::to_string(kProfileMaxBytes) +
                               " that are read back: it is not written, and the settings are not saved",
                           "The settings could not be saved: the profile \"" + saved.path +
                               "\" would grow beyond " + std::to_string(kProfileMaxBytes >> 20) +
                               " MB, more than the program reads back. It is left as it was.");
        return false;
    }
    if (!WriteFileAtomically(saved.path, out)) {
        const std::string reason = std::strerror(errno);
        const bool logged =
            ReportDiagnostic("Profile \"%s\" could not be written (%s): the settings are not saved",
                             saved.path.c_str(), reason.c_str());
        NoteSettingsSaveFailure("The settings could not be saved to \"" + saved.path + "\": " + reason + ".",
                                true, logged);
        return false;
    }
    forget_lasting_faults(saved.path, false);
    // The copy is what the file holds now. Written a moment ago, it is not trusted yet; a read that finds
    // these bytes keeps it instead of making it again.
    if (::stat(saved.path.c_str(), &saved.info) == 0) {
        saved.state = FileReadResult::Ok;
        saved.data = std::move(out);
        g_profileCache.push_front(std::move(saved));
        if (g_profileCache.size() > kCachedProfiles) g_profileCache.pop_back();
    }
    return true;
}

// A file without write permission is read-only, as on Windows, whoever runs the program.
bool is_read_only(const char* fileName) {
    struct stat st;
    if (::stat(fileName, &st) != 0) return false;
    return (st.st_mode & 0222) == 0 || ::access(fileName, W_OK) != 0;
}

// The first section of that name: [begin, end) are the lines after its header. begin is 0 when absent.
struct SectionRange {
    size_t header = 0;
    size_t begin = 0;
    size_t end = 0;
};

bool find_section(const Profile& p, const std::string& name, size_t from, SectionRange* range) {
    for (size_t i = from; i < p.lines.size(); ++i) {
        if (p.lines[i].kind != LineKind::Section || !SameTextIgnoringCase(p.lines[i].name, name)) continue;
        range->header = i;
        range->begin = i + 1;
        range->end = range->begin;
        while (range->end < p.lines.size() && p.lines[range->end].kind != LineKind::Section)
            ++range->end;
        return true;
    }
    return false;
}

const Line* find_key(const Profile& p, const SectionRange& range, const std::string& key, size_t* index) {
    for (size_t i = range.begin; i < range.end; ++i) {
        const Line& line = p.lines[i];
        if (line.kind == LineKind::Entry && SameTextIgnoringCase(line.name, key)) {
            if (index) *index = i;
            return &line;
        }
    }
    return nullptr;
}

DWORD copy_text(const std::string& text, char* buffer, DWORD size) {
    DWORD n = text.size() < size - 1 ? static_cast<DWORD>(text.size()) : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

// Terminated names followed by one more terminator; a list that does not fit is cut and gives size - 2.
DWORD copy_list(const std::vector<std::string>& items, char* buffer, DWORD size) {
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    DWORD pos = 0;
    for (const std::string& item : items) {
        if (pos + item.size() + 1 > size - 1) {
            DWORD room = size - 2 - pos;
            std::memcpy(buffer + pos, item.data(), room);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + pos, item.data(), item.size());
        pos += static_cast<DWORD>(item.size());
        buffer[pos++] = 0;
    }
    buffer[pos] = 0;
    return pos;
}

std::string unquote(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

std::string default_text(const char* defaultValue) {
    std::string d = defaultValue ? defaultValue : "";
    while (!d.empty() && d.back() == ' ')
        d.pop_back();
    return d;
}

std::mutex g_profileMutex;

std::string g_appProfileName;

// A change of a profile's copy: true when it changed it.
using Edit = std::function<bool(Profile&)>;

// The writes of the open save to one file, made on the file at the save's end.
struct PendingFile {
    std::string path;
    bool createFolder = false; // a write of them may make the file's folder (a removal does not)
    std::vector<Edit> edits;
    // The copy that reads during the save see: the file as it was when first read, with the edits made.
    bool hasCopy = false;
    size_t madeEdits = 0;
    Profile copy;
};

thread_local std::vector<PendingFile> t_pending;

PendingFile* find_pending(const char* fileName) {
    for (PendingFile& file : t_pending)
        if (file.path == fileName) return &file;
    return nullptr;
}

// The profile a read sees: the file, with the writes of this thread's open save made on it.
const Profile& readable_profile(const char* fileName) {
    PendingFile* file = find_pending(fileName);
    if (!file) return current_profile(fileName).profile;
    if (!file->hasCopy) {
        file->copy = current_profile(fileName).profile;
        file->hasCopy = true;
    }
    for (; file->madeEdits < file->edits.size(); ++file->madeEdits)
        file->edits[file->madeEdits](file->copy);
    return file->copy;
}

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName) {
    if (!buffer || size == 0) return 0;
    if (!fileName || !*fileName) return copy_text(default_text(defaultValue), buffer, size);
    std::lock_guard<std::mutex> lock(g_profileMutex);
    const Profile& p = readable_profile(fileName);
    if (!section) {
        std::vector<std::string> names;
        for (const Line& line : p.lines) {
            if (line.kind != LineKind::Section) continue;
            bool seen = false;
            for (const std::string& n : names)
                seen = seen || SameTextIgnoringCase(n, line.name);
            if (!seen) names.push_back(line.name);
        }
        return copy_list(names, buffer, size);
    }
    SectionRange range;
    bool found = find_section(p, trim(section), 0, &range);
    if (!key) {
        std::vector<std::string> keys;
        for (size_t i = range.begin; found && i < range.end; ++i)
            if (p.lines[i].kind == LineKind::Entry) keys.push_back(p.lines[i].name);
        return copy_list(keys, buffer, size);
    }
    const Line* line = found ? find_key(p, range, trim(key), nullptr) : nullptr;
    if (line && line->hasValue) return copy_text(unquote(line->value), buffer, size);
    return copy_text(default_text(defaultValue), buffer, size);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int defaultValue, const char* fileName) {
    if (!section || !key) return static_cast<UINT>(defaultValue);
    char text[APP_PROFILE_VALUE_MAX + 1];
    if (GetPrivateProfileStringA(section, key, "", text, sizeof text, fileName) == 0)
        return static_cast<UINT>(defaultValue);
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    return negative ? 0u - value : value;
}

namespace {
// The "key=value" lines of the first section of that name, as a section read gives them.
std::vector<std::string> section_entries(const Profile& p, const std::string& sectionName) {
    std::vector<std::string> entries;
    SectionRange range;
    if (find_section(p, sectionName, 0, &range)) {
        for (size_t i = range.begin; i < range.end; ++i) {
            const Line& line = p.lines[i];
            if (line.kind != LineKind::Entry) continue;
            entries.push_back(line.hasValue ? line.name + "=" + line.value : line.name);
        }
    }
    return entries;
}

std::vector<std::string> section_lines(const char* section, const char* fileName) {
    if (!section || !fileName || !*fileName) return {};
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return section_entries(readable_profile(fileName), trim(section));
}
} // namespace

DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size, const char* fileName) {
    if (!buffer || size == 0) return 0;
    return copy_list(section_lines(section, fileName), buffer, size);
}

namespace {

// The names a line of the file can carry: no line break, no "]" in a section, no "=" in a key.
bool writable_names(const std::string& sectionName, const std::string& keyName) {
    return sectionName.find_first_of("]\r\n") == std::string::npos &&
           keyName.find_first_of("=\r\n") == std::string::npos;
}

// A new section at the end of the copy, parted from what comes before by a blank line.
void append_section_header(Profile& p, const std::string& sectionName) {
    const std::string eol = p.crlf ? "\r" : "";
    if (!p.lines.empty() && p.lines.back().kind != LineKind::Blank) {
        Line blank;
        blank.text = eol;
        p.lines.push_back(blank);
    }
    Line header;
    header.text = "[" + sectionName + "]" + eol;
    classify(&header);
    p.lines.push_back(header);
}

// Sets key in section to value in the copy; false when the copy already held that value.
bool put_value(Profile& p, const std::string& sectionName, const std::string& keyName, const char* value) {
    SectionRange range;
    bool found = find_section(p, sectionName, 0, &range);
    size_t index = 0;
    const Line* existing = found ? find_key(p, range, keyName, &index) : nullptr;
    std::string text = value;
    size_t lineBreak = text.find('\n');
    if (lineBreak != std::string::npos) text.erase(lineBreak);
    if (existing && existing->hasValue && existing->value == trim(text)) return false;

    const std::string eol = p.crlf ? "\r" : "";
    if (existing) {
        Line& line = p.lines[index];
        bool hadCr = !line.text.empty() && line.text.back() == '\r';
        line.text = line.name + "=" + text + (hadCr ? "\r" : "");
        classify(&line);
        return true;
    }
    Line added;
    added.text = keyName + "=" + text + eol;
    classify(&added);
    if (found) {
        // After the section's last entry, so the blank lines that part it from the next one stay in place.
        size_t at = range.begin;
        for (size_t i = range.begin; i < range.end; ++i)
            if (p.lines[i].kind != LineKind::Blank) at = i + 1;
        p.lines.insert(p.lines.begin() + static_cast<long>(at), added);
        return true;
    }
    append_section_header(p, sectionName);
    p.lines.push_back(added);
    return true;
}

// Removes every section of that name; false when there was none.
bool remove_section(Profile& p, const std::string& sectionName) {
    SectionRange range;
    bool found = find_section(p, sectionName, 0, &range);
    if (!found) return false;
    while (found) {
        p.lines.erase(p.lines.begin() + static_cast<long>(range.header),
                      p.lines.begin() + static_cast<long>(range.end));
        found = find_section(p, sectionName, range.header, &range);
    }
    return true;
}

bool remove_key(Profile& p, const std::string& sectionName, const std::string& keyName) {
    SectionRange range;
    size_t index = 0;
    if (!find_section(p, sectionName, 0, &range) || !find_key(p, range, keyName, &index)) return false;
    p.lines.erase(p.lines.begin() + static_cast<long>(index));
    return true;
}

// The entry lines of a section's replacement: each item cut at a line break, those that would not read
// back as an entry left out.
std::vector<Line> entry_lines(const std::vector<std::string>& items) {
    std::vector<Line> lines;
    for (const std::string& item : items) {
        Line line;
        line.text = item.substr(0, item.find_first_of(std::string("\n\0", 2)));
        classify(&line);
        if (line.kind == LineKind::Entry) lines.push_back(std::move(line));
    }
    return lines;
}

// Replaces the lines of the first section of that name (adding it when missing); false when they were
// those lines already.
bool replace_section(Profile& p, const std::string& sectionName, std::vector<Line> lines) {
    if (p.crlf)
        for (Line& line : lines)
            line.text += '\r';
    SectionRange range;
    if (find_section(p, sectionName, 0, &range)) {
        // The blank lines that part the section from the next one stay in place.
        size_t end = range.end;
        while (end > range.begin && p.lines[end - 1].kind == LineKind::Blank)
            --end;
        auto first = p.lines.begin() + static_cast<long>(range.begin);
        auto last = p.lines.begin() + static_cast<long>(end);
        if (std::equal(first, last, lines.begin(), lines.end(),
                       [](const Line& a, const Line& b) { return a.text == b.text; }))
            return false;
        p.lines.erase(first, last);
        p.lines.insert(p.lines.begin() + static_cast<long>(range.begin),
                       std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
        return true;
    }
    append_section_header(p, sectionName);
    p.lines.insert(p.lines.end(), std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    return true;
}

// The kept copy of a profile that may be written, or null (a read-only file, or one not read whole).
CachedProfile* writable_profile(const char* fileName) {
    CachedProfile& entry = current_profile(fileName);
    // Writing what was not read whole would lose the rest; a read-only file is left as it is.
    if (entry.state != FileReadResult::Ok && entry.state != FileReadResult::Missing) {
        // Its read said so in the log.
        note_lasting_fault(entry.path, read_fault(entry.state), std::string(),
                           "The settings could not be saved: the profile \"" + entry.path +
                               "\" cannot be read whole, and it is left as it was.");
        return nullptr;
    }
    if (entry.state == FileReadResult::Ok && is_read_only(fileName)) {
        note_lasting_fault(entry.path, LastingFault::ReadOnly,
                           "Profile \"" + entry.path + "\" is read-only: the settings are not saved to it",
                           "The settings could not be saved: the profile \"" + entry.path +
                               "\" is read-only.");
        return nullptr;
    }
    return &entry;
}

// Makes the edits on the file, under its folder lock, in one replacement; true when the file holds them.
bool edit_file(const std::string& path, bool createFolder, const std::vector<Edit>& edits) {
    // Removing from a file whose folder does not exist changes nothing, and makes no folder.
    FolderWriteLock writeLock(path, createFolder, "Profile");
    if (!writeLock.exists()) return true;
    CachedProfile* entry = writable_profile(path.c_str());
    if (!entry) return false;
    bool changed = false;
    for (const Edit& edit : edits)
        changed = edit(entry->profile) || changed;
    return !changed || save_profile(*entry);
}

// A write: made at once, or, while a save is open, collected for its end. A file that may not be written
// refuses the write at once in either case. Call with g_profileMutex held.
bool write_profile(const char* fileName, bool createFolder, Edit edit) {
    if (!SettingsSaveOpen()) return edit_file(fileName, createFolder, {std::move(edit)});
    PendingFile* file = find_pending(fileName);
    if (!file) {
        struct stat st;
        if (::stat(fileName, &st) == 0 && !writable_profile(fileName)) return false;
        t_pending.emplace_back();
        file = &t_pending.back();
        file->path = fileName;
    }
    file->createFolder = file->createFolder || createFolder;
    file->edits.push_back(std::move(edit));
    return true;
}

} // namespace

void CommitCollectedProfileWrites() {
    std::lock_guard<std::mutex> lock(g_profileMutex);
    std::vector<PendingFile> files;
    files.swap(t_pending);
    for (const PendingFile& file : files)
        edit_file(file.path, file.createFolder, file.edits);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    if (!section) {
        // The flush request: what is kept is read again next time.
        if (key || value) return FALSE;
        std::lock_guard<std::mutex> lock(g_profileMutex);
        if (fileName) forget_profile(fileName);
        return TRUE;
    }
    if (!fileName || !*fileName) return FALSE;
    const std::string sectionName = trim(section);
    const std::string keyName = key ? trim(key) : std::string();
    if (!writable_names(sectionName, keyName)) return FALSE;

    Edit edit;
    if (key && value)
        edit = [sectionName, keyName, text = std::string(value)](Profile& p) {
            return put_value(p, sectionName, keyName, text.c_str());
        };
    else if (key)
        edit = [sectionName, keyName](Profile& p) { return remove_key(p, sectionName, keyName); };
    else
        edit = [sectionName](Profile& p) { return remove_section(p, sectionName); };
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return write_profile(fileName, key && value, std::move(edit)) ? TRUE : FALSE;
}

int WritePrivateProfileStrings(const std::vector<ProfileWrite>& writes, const char* fileName) {
    if (!fileName || !*fileName) return -1;
    if (writes.empty()) return 0;
    auto taken = std::make_shared<std::vector<ProfileWrite>>();
    for (const ProfileWrite& write : writes) {
        ProfileWrite trimmed{trim(write.section), trim(write.key), write.value};
        if (writable_names(trimmed.section, trimmed.key)) taken->push_back(std::move(trimmed));
    }
    const int accepted = static_cast<int>(taken->size());
    auto edit = [taken](Profile& p) {
        bool changed = false;
        for (const ProfileWrite& write : *taken)
            changed = put_value(p, write.section, write.key, write.value.c_str()) || changed;
        return changed;
    };
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return write_profile(fileName, true, edit) ? accepted : -1;
}

BOOL WritePrivateProfileSectionA(const char* section, const char* data, const char* fileName) {
    if (!section || !data || !fileName || !*fileName) return FALSE;
    const std::string sectionName = trim(section);
    if (!writable_names(sectionName, std::string())) return FALSE;
    std::vector<std::string> items;
    for (const char* item = data; *item; item += std::strlen(item) + 1)
        items.push_back(item);
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return write_profile(fileName, true,
                         [sectionName, lines = entry_lines(items)](Profile& p) {
                             return replace_section(p, sectionName, lines);
                         })
               ? TRUE
               : FALSE;
}

BOOL EditAppProfileSection(const char* section, std::function<void(std::vector<std::string>*)> edit) {
    if (!section || g_appProfileName.empty()) return FALSE;
    const std::string sectionName = trim(section);
    if (!writable_names(sectionName, std::string())) return FALSE;
    std::lock_guard<std::mutex> lock(g_profileMutex);
    return write_profile(g_appProfileName.c_str(), true,
                         [sectionName, edit = std::move(edit)](Profile& p) {
                             std::vector<std::string> items = section_entries(p, sectionName);
                             edit(&items);
                             return replace_section(p, sectionName, entry_lines(items));
                         })
               ? TRUE
               : FALSE;
}

void SetAppProfileName(const std::string& fileName) {
    g_appProfileName = fileName;
}

const std::string& GetAppProfileName() {
    return g_appProfileName;
}

UINT GetAppProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, g_appProfileName.c_str());
}

std::string GetAppProfileString(const char* section, const char* key, const char* defaultValue) {
    char text[APP_PROFILE_VALUE_MAX + 1];
    GetPrivateProfileStringA(section, key, defaultValue ? defaultValue : "", text, sizeof text,
                             g_appProfileName.c_str());
    return text;
}

BOOL WriteAppProfileInt(const char* section, const char* key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, key, text, g_appProfileName.c_str());
}

BOOL WriteAppProfileString(const char* section, const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value, g_appProfileName.c_str());
}

int WriteAppProfileStrings(const std::vector<ProfileWrite>& writes) {
    return WritePrivateProfileStrings(writes, g_appProfileName.c_str());
}

std::vector<std::string> GetAppProfileSection(const char* section) {
    return section_lines(section, g_appProfileName.c_str());
}

BOOL WriteAppProfileSection(const char* section, const std::vector<std::string>& lines) {
    std::string data;
    for (const std::string& line : lines) {
        // An empty line, or a terminator inside one, would end the list there.
        size_t length = std::strlen(line.c_str());
        if (length == 0) continue;
        data.append(line.data(), length);
        data += '\0';
    }
    data += '\0';
    return WritePrivateProfileSectionA(section, data.c_str(), g_appProfileName.c_str());
}
