#include "central_settings.h"

#include "profile.h"

#include <vector>

namespace {

constexpr size_t kShortestLine = 3;

bool blank(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

struct Reader {
    std::string section;
    int headers = 0;
    std::vector<ProfileWrite> writes;

    void Line(const std::string& line) {
        if (line.size() < kShortestLine || line.find('\0') != std::string::npos) return;
        if (line[0] == '[') {
            size_t close = line.find(']', 1);
            if (close == std::string::npos) return;
            section = line.substr(1, close - 1);
            ++headers;
            return;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) return;
        // The profile reads names trimmed, so a blank one would plant a nameless section or key.
        if (blank(section)) return;
        const std::string key = line.substr(0, equals);
        if (blank(key)) return;
        writes.push_back({section, key, line.substr(equals + 1)});
    }
};

} // namespace

enum_central_result ApplyCentralizedSettings(const std::string& text, int* count) {
    Reader reader;
    // A central file saved with a UTF-8 byte-order mark: the mark is not the first line's beginning.
    size_t start = LeadingByteOrderMark(text);
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        reader.Line(text.substr(start, end - start));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    // One write of the profile for the whole text: start-up pays for one file replacement, not one each.
    const int written = WriteAppProfileStrings(reader.writes);
    if (count) *count = written > 0 ? written : 0;
    return reader.headers > 0 ? CSR_OK : CSR_NO_SECTION;
}
