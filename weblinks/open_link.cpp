/*
 * Decides whether a link may be opened, opens it through platform calls passed in, and turns the
 * numeric result into a message. OpenLinkWith first refuses every scheme but http, https and file,
 * then tries the shell's open. If that fails, it reads the ".htm" class and that class's open
 * command from the registry, cuts the %1 placeholder, splits the rest into a program and its
 * arguments, and starts the program with the URL as the last argument. Results follow the shell's
 * convention, where above 32 means success, and OpenLinkErrorText maps failures to the texts in
 * kErrorTexts.
 */
#include "open_link.h"

#include "ascii_case.h"
#include "wintypes.h"

#include <cstdio>

namespace {
struct ErrorText {
    int result;
    const char* text;
};
// OpenLinkErrorText searches this table in order; a result that is not listed falls through to the
// "Unknown Error" text with its number.
constexpr ErrorText kErrorTexts[] = {
    {0, "The operating system is out\nof memory or resources."},
    {2, "The specified file was not found."},
    {3, "The specified path was not found."},
    {5, "The operating system denied\naccess to the specified file."},
    {8, "There was not enough memory to complete the operation."},
    {11, "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image)."},
    {26, "A sharing violation occurred. "},
    {27, "The filename association is\nincomplete or invalid."},
    {28, "The DDE transaction could not\nbe completed because the request timed out."},
    {29, "The DDE transaction failed."},
    {30, "The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed."},
    {31, "There is no application associated\nwith the given filename extension."},
    {32, "The specified dynamic-link library was not found."},
};

// This is the size of the byte buffer ReadRegDefault reads into. Its last byte is forced to zero,
// so at most 259 characters reach the caller.
constexpr size_t kRegValueMax = 260;

// Only ASCII letters count, whatever the C locale is.
bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Windows command-line splitting: blanks and tabs separate, double quotes group, 2n backslashes before a
// quote give n and a grouping quote, 2n+1 give n and a literal quote, other backslashes are literal.
std::vector<std::string> split_command_line(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        // Blanks inside quotes are kept. Outside quotes they end the current word, and a run of
        // blanks produces no empty words.
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            ++i;
            continue;
        }
        // Any other character, a quote included, starts a word, so a lone pair of quotes yields an
        // empty argument.
        inWord = true;
        if (c == '\\') {
            // Example: three backslashes then a quote give one backslash and a literal quote, and
            // the quote is consumed. Two backslashes then a quote give one backslash, and the
            // quote is left for the next pass to toggle quoting.
            size_t n = 0;
            while (i < line.size() && line[i] == '\\') {
                ++n;
                ++i;
            }
            if (i < line.size() && line[i] == '"') {
                word.append(n / 2, '\\');
                if (n % 2) {
                    word += '"';
                    ++i;
                }
            } else {
                // Backslashes not followed by a quote stay as written, so Windows paths pass
                // through unchanged.
                word.append(n, '\\');
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        word += c;
        ++i;
    }
    // The last word has no trailing blank to push it.
    if (inWord) words.push_back(word);
    return words;
}
} // namespace

std::string UrlWithEscapedBlanks(const std::string& url) {
    std::string out;
    for (char c : url) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

bool IsOpenableUrl(const std::string& url) {
    size_t colon = url.find(':');
    // The scheme is the text before the first colon and must start with a letter. A drive path
    // such as "C:\docs" passes this form check, but its scheme "C" then fails the list below.
    if (colon == std::string::npos || colon == 0 || !is_alpha(url[0])) return false;
    std::string scheme = url.substr(0, colon);
    for (char c : scheme)
        if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    // Case is ignored, so "HTTP:" is accepted.
    for (const char* allowed : {"http", "https", "file"})
        if (SameTextIgnoringCase(scheme, allowed)) return true;
    return false;
}

bool BuildFallbackCommand(const std::string& classCommand, const std::string& url, std::string* program,
                          std::vector<std::string>* args) {
    std::string command = classCommand;
    // The quoted placeholder is looked for first so that its quotes are cut with it. Everything
    // from the placeholder on is dropped, including any words after it. Example: "C:\b.exe" -x
    // "%1" gives the program C:\b.exe and the arguments -x and the URL.
    size_t cut = command.find("\"%1\"");
    if (cut == std::string::npos) cut = command.find("%1");
    if (cut != std::string::npos) command.erase(cut);
    std::vector<std::string> words = split_command_line(command);
    if (words.empty()) return false;
    *program = words.front();
    args->assign(words.begin() + 1, words.end());
    // The URL is a single argument whatever it contains, with blanks as %20, just as the shell was
    // given it.
    args->push_back(UrlWithEscapedBlanks(url));
    return true;
}

long ReadRegDefault(HKEY root, const std::string& subKey, std::string* value) {
    HKEY key = nullptr;
    long error = RegOpenKeyExA(root, subKey.c_str(), 0, KEY_READ, &key);
    if (error != ERROR_SUCCESS) return error;
    // The buffer is zero-filled, so a value shorter than the buffer already ends in a terminator.
    BYTE buffer[kRegValueMax] = {};
    DWORD size = sizeof buffer;
    DWORD type = REG_NONE;
    error = RegQueryValueExA(key, nullptr, &type, buffer, &size);
    // The key is closed before the query's error is checked, so it is released on every path once
    // the open has succeeded.
    RegCloseKey(key);
    if (error != ERROR_SUCCESS) return error;
    // A default value of any other type is reported as not found rather than read as text.
    if (type != REG_SZ) return ERROR_FILE_NOT_FOUND;
    buffer[kRegValueMax - 1] = 0;
    *value = reinterpret_cast<const char*>(buffer);
    return ERROR_SUCCESS;
}

int OpenLinkWith(const std::string& url, const LinkOpenPlatform& platform) {
    // Anything but a web page or a file could name a program or a script handler: it is not opened.
    if (!IsOpenableUrl(url)) return LINK_KIND_NOT_OPENED;
    // A missing shellOpen counts as "no association", so the registry fallback still runs.
    int result = platform.shellOpen ? platform.shellOpen(UrlWithEscapedBlanks(url)) : SE_ERR_NOASSOC;
    if (result > 32) return result;
    std::string fileClass, command;
    // When either registry read fails, the shell's own result is returned rather than the registry
    // error, so the message describes the first attempt.
    if (!platform.readRegDefault || platform.readRegDefault(HKEY_CLASSES_ROOT, ".htm", &fileClass) != 0)
        return result;
    if (platform.readRegDefault(HKEY_CLASSES_ROOT, fileClass + "\\shell\\open\\command", &command) != 0)
        return result;
    std::string program;
    std::vector<std::string> args;
    // A command that is empty once the placeholder is cut reports "file not found".
    if (!BuildFallbackCommand(command, url, &program, &args)) return SE_ERR_FNF;
    return platform.startProgram ? platform.startProgram(program, args) : SE_ERR_FNF;
}

std::string OpenLinkErrorText(int result, const std::string& linkName) {
    std::string text = "Unable to open hyperlink:\n\n";
    // Whatever went wrong, the box says which link it was.
    if (result == LINK_KIND_NOT_OPENED || !linkName.empty()) text += "\"" + linkName + "\"\n\n";
    if (result == LINK_KIND_NOT_OPENED)
        return text + "Links of this kind are not opened;\nonly http, https and file links are.";
    // Plain linear search; the first entry with an equal result wins.
    for (const ErrorText& entry : kErrorTexts)
        if (entry.result == result) return text + entry.text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Unknown Error (%d) occurred.", result);
    return text + buffer;
}
