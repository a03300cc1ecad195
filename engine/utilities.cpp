// Small shared helpers: registry reads, the recent list, number parsing, sorting and comma lists.
#include "engine.h"

#include <cstring>

// Copies the named value under rootKey into buffer and returns the registry's own code. After the
// parameter check, any failure leaves the buffer as empty text, including a value too large for
// the buffer.
long ReadRegistryValue(const char* subKey, const char* valueName, char* buffer, DWORD bufferSize,
                       HKEY rootKey) {
    if (!buffer || bufferSize == 0) return ERROR_INVALID_PARAMETER;
    buffer[0] = 0;
    HKEY key = nullptr;
    long rc = RegOpenKeyExA(rootKey, subKey, 0, KEY_READ, &key);
    if (rc != ERROR_SUCCESS) return rc;
    DWORD type = REG_NONE;
    DWORD size = bufferSize;
    rc = RegQueryValueExA(key, valueName, &type, reinterpret_cast<BYTE*>(buffer), &size);
    // The key is closed before the result is checked, so every later return has already released
    // it.
    RegCloseKey(key);
    // Only text values are meaningful here, and the caller always gets a terminated text.
    if (rc == ERROR_SUCCESS && type != REG_SZ) rc = ERROR_FILE_NOT_FOUND;
    if (rc != ERROR_SUCCESS) buffer[0] = 0;
    // This is set even on success, because a stored string need not end in a zero.
    buffer[bufferSize - 1] = 0;
    return rc;
}

long ReadUserRegistryValue(const char* subKey, const char* valueName, char* buffer, DWORD bufferSize) {
    return ReadRegistryValue(subKey, valueName, buffer, bufferSize, HKEY_CURRENT_USER);
}

// Removes only the first entry equal to text, then inserts text at the front, so the list never
// shrinks. For example, [a, b, c] with c gives [c, a, b], and with d it gives [d, a, b, c].
void MoveToFront(const std::string& text, std::vector<std::string>* array) {
    if (!array) return;
    for (auto it = array->begin(); it != array->end(); ++it) {
        if (*it == text) {
            array->erase(it);
            break;
        }
    }
    array->insert(array->begin(), text);
}

int GetOSVersion() {
    return 0;
}

// Reads hex after 0x or 0X, otherwise decimal, with no sign or spaces. Null, empty text or a bare
// 0x give PARSE_NUMBER_BAD. A bad hex digit gives PARSE_NUMBER_BAD only in first place ("0xG");
// later it gives PARSE_NUMBER_BAD_DIGIT ("0x1G"). Values wrap modulo 2^32, and "0x1F" is 31.
DWORD ParseNumber(const char* text) {
    if (!text) return PARSE_NUMBER_BAD;
    uint32_t value = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        const char* p = text + 2;
        if (!*p) return PARSE_NUMBER_BAD;
        for (; *p; ++p) {
            char c = *p;
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            uint32_t digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint32_t>(c - '0');
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<uint32_t>(c - 'A' + 10);
            else
                return p == text + 2 ? PARSE_NUMBER_BAD : PARSE_NUMBER_BAD_DIGIT;
            value = value * 16u + digit;
        }
        return value;
    }
    if (!*text) return PARSE_NUMBER_BAD;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return PARSE_NUMBER_BAD;
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    }
    return value;
}

// Sorts in ascending order with gaps 1, 4, 13, 40 and so on, none above n. For example, n = 20
// runs gaps 13, 4 and then 1, and that last pass is a plain insertion sort.
void ShellSortDwords(std::vector<DWORD>* array) {
    if (!array || array->size() < 1) return;
    size_t n = array->size();
    size_t h = 1;
    while (3 * h + 1 <= n)
        h = 3 * h + 1;
    DWORD* a = array->data();
    for (; h > 0; h /= 3) {
        for (size_t i = h; i < n; ++i) {
            DWORD v = a[i];
            size_t j = i;
            while (j >= h && a[j - h] > v) {
                a[j] = a[j - h];
                j -= h;
            }
            a[j] = v;
        }
    }
}

// Appends without clearing. Pieces before the last comma are kept as they are, even when empty or
// padded. Only the last piece is trimmed, and it is dropped if blank, so "a, b," gives a and " b".
void SplitCommaList(const std::string& text, std::vector<std::string>* array) {
    if (!array) return;
    std::string rest = text;
    for (;;) {
        size_t comma = rest.find(',');
        if (comma == std::string::npos) break;
        array->push_back(rest.substr(0, comma));
        rest = rest.substr(comma + 1);
    }
    size_t first = rest.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return;
    size_t last = rest.find_last_not_of(" \t\r\n");
    array->push_back(rest.substr(first, last - first + 1));
}

// Appends the first n items, each followed by separator, the last one too. A negative n adds
// nothing, and an n past the end stops at the end: [a, b] with n 5 and "," gives "a,b,".
void JoinStrings(const std::vector<std::string>* array, int n, const std::string& separator,
                 std::string* output) {
    if (!array || !output) return;
    size_t count = n < 0 ? 0 : static_cast<size_t>(n);
    if (count > array->size()) count = array->size();
    for (size_t i = 0; i < count; ++i) {
        *output += (*array)[i];
        *output += separator;
    }
}
