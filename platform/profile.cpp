#include "profile.h"

#include "ascii_case.h"
#include "atomic_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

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
    std::string t = trim(line->text);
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
};

Profile load_profile(const char* fileName) {
    Profile p;
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return p;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string data = buffer.str();
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        Line line;
        line.text = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (p.lines.empty() && end != std::string::npos)
            p.crlf = !line.text.empty() && line.text.back() == '\r';
        classify(&line);
        p.lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return p;
}

bool save_profile(const Profile& p, const char* fileName) {
    std::string out;
    for (const Line& line : p.lines) {
        out += line.text;
        out += '\n';
    }
    return WriteFileAtomically(fileName, out);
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

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* buffer,
                               DWORD size, const char* fileName) {
    if (!buffer || size == 0) return 0;
    if (!fileName || !*fileName) return copy_text(default_text(defaultValue), buffer, size);
    std::lock_guard<std::mutex> lock(g_profileMutex);
    Profile p = load_profile(fileName);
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

DWORD GetPrivateProfileSectionA(const char* section, char* buffer, DWORD size, const char* fileName) {
    if (!buffer || size == 0) return 0;
    std::vector<std::string> entries;
    if (section && fileName && *fileName) {
        std::lock_guard<std::mutex> lock(g_profileMutex);
        Profile p = load_profile(fileName);
        SectionRange range;
        if (find_section(p, trim(section), 0, &range)) {
            for (size_t i = range.begin; i < range.end; ++i) {
                const Line& line = p.lines[i];
                if (line.kind != LineKind::Entry) continue;
                entries.push_back(line.hasValue ? line.name + "=" + line.value : line.name);
            }
        }
    }
    return copy_list(entries, buffer, size);
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName) {
    if (!section) return !key && !value; // the flush request; nothing is cached here
    if (!fileName || !*fileName) return FALSE;
    const std::string sectionName = trim(section);
    if (sectionName.find_first_of("]\r\n") != std::string::npos) return FALSE;
    const std::string keyName = key ? trim(key) : std::string();
    if (keyName.find_first_of("=\r\n") != std::string::npos) return FALSE;

    std::lock_guard<std::mutex> lock(g_profileMutex);
    Profile p = load_profile(fileName);
    SectionRange range;
    bool found = find_section(p, sectionName, 0, &range);

    if (!key) {
        if (!found) return TRUE;
        while (found) {
            p.lines.erase(p.lines.begin() + static_cast<long>(range.header),
                          p.lines.begin() + static_cast<long>(range.end));
            found = find_section(p, sectionName, range.header, &range);
        }
        return save_profile(p, fileName);
    }

    size_t index = 0;
    const Line* existing = found ? find_key(p, range, keyName, &index) : nullptr;
    if (!value) {
        if (!existing) return TRUE;
        p.lines.erase(p.lines.begin() + static_cast<long>(index));
        return save_profile(p, fileName);
    }

    std::string text = value;
    size_t lineBreak = text.find('\n');
    if (lineBreak != std::string::npos) text.erase(lineBreak);
    if (existing && existing->hasValue && existing->value == trim(text)) return TRUE;

    const std::string eol = p.crlf ? "\r" : "";
    if (existing) {
        Line& line = p.lines[index];
        bool hadCr = !line.text.empty() && line.text.back() == '\r';
        line.text = line.name + "=" + text + (hadCr ? "\r" : "");
        classify(&line);
        return save_profile(p, fileName);
    }
    Line entry;
    entry.text = keyName + "=" + text + eol;
    classify(&entry);
    if (found) {
        // After the section's last entry, so the blank lines that part it from the next one stay in place.
        size_t at = range.begin;
        for (size_t i = range.begin; i < range.end; ++i)
            if (p.lines[i].kind != LineKind::Blank) at = i + 1;
        p.lines.insert(p.lines.begin() + static_cast<long>(at), entry);
        return save_profile(p, fileName);
    }
    if (!p.lines.empty() && p.lines.back().kind != LineKind::Blank) {
        Line blank;
        blank.text = eol;
        p.lines.push_back(blank);
    }
    Line header;
    header.text = "[" + sectionName + "]" + eol;
    classify(&header);
    p.lines.push_back(header);
    p.lines.push_back(entry);
    return save_profile(p, fileName);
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
