// The diagnostic log writer, its dumps and the per-connection trace.
#include "engine.h"

#include "diagnostics.h"
#include "paths.h"
#include "system.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

char g_logPath[260];
FILE* g_logFile;
unsigned int g_logSize;
unsigned int g_logMaxSize = 4000000;
int g_logReopen = 1;
CRITICAL_SECTION g_logLock;
int g_debugLevel = 1;
uid_t (*g_diagnosticFileOwner)(const struct stat& file) = [](const struct stat& file) { return file.st_uid; };

std::string DefaultLogPath() {
    return UserStateDir() + "/Tov.Log";
}

void FormatLogTime(time_t t, char out[16]) {
    char full[26];
    FormatCTime(t, full);
    std::memcpy(out, full + 4, 15);
    out[15] = 0;
}

namespace {
// Writes one line into the log; true when it is in the file.
bool write_log_line(const char* text);

// What the platform layer finds wrong (a damaged settings file) is told here, from the first profile read.
// It learns whether the line is in the log file: what is not, it may tell elsewhere.
bool log_diagnostic(const char* text) {
    return g_debugLevel && write_log_line(text);
}
const bool g_platformDiagnosticsLogged = (SetDiagnosticHook(log_diagnostic), true);

// Whoever set the path (the default, the LogFile value, a test), its folder may not exist yet.
void ensure_log_path() {
    if (!g_logPath[0]) std::snprintf(g_logPath, sizeof g_logPath, "%s", DefaultLogPath().c_str());
    std::string path = g_logPath;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeDirectories(path.substr(0, slash));
}

// How the last roll-over's backup went (BackupFileToOld). When it failed the old lines are still in the
// file: it is started afresh, with a line that says why, so that it stays bounded while logging goes on.
int g_logBackupResult;

bool backup_failed(int result) {
    return result == 2 || result == 3;
}

// The path the log refused (a pipe, a device, a folder, another user's file): logging stays off while it is
// the path.
std::string g_logRefusedPath;

// Why a file the program writes its diagnostics to was not taken.
enum class Refusal { kNone, kNotRegular, kNotOwn, kLinked };

// Opens a file the program writes its diagnostics to, for appending or afresh. Only a regular file is taken:
// a pipe without a reader would hang the first line, a device or a folder is no such file, and a symbolic
// link as the last part of the name could point at any file of the user's. Nor is a file of another user's
// taken: in a shared folder anyone may have made the name first, to read what is written into it. Nor is a
// file with another name (a hard link): that other name, a file of the user's, would be emptied and hold the
// session. A new file is readable by its owner alone: what is sent, passwords too, is written there.
// *refusal tells a file that is not taken from one that cannot be opened (errno).
FILE* open_private_file(const char* path, bool afresh, Refusal* refusal) {
    *refusal = Refusal::kNone;
    int fd;
    do {
        fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW,
                    0600);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        if (!S_ISREG(st.st_mode))
            *refusal = Refusal::kNotRegular;
        else if (g_diagnosticFileOwner(st) != ::geteuid())
            *refusal = Refusal::kNotOwn;
        else if (st.st_nlink > 1)
            *refusal = Refusal::kLinked;
    } else if (fd >= 0 || errno == ENXIO || errno == EISDIR || errno == ELOOP) {
        // A pipe without a reader refuses a writer that does not wait, a folder any writer, a link the
        // no-follow open.
        *refusal = Refusal::kNotRegular;
    }
    if (fd < 0 || *refusal != Refusal::kNone) {
        if (fd >= 0) ::close(fd);
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    if (afresh && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* file = ::fdopen(fd, "a");
    if (!file) ::close(fd);
    return file;
}

// How a refused file is named in what the user is told.
const char* refusal_text(Refusal refusal) {
    switch (refusal) {
    case Refusal::kNotOwn: return "belongs to another user";
    case Refusal::kLinked: return "has another name (a hard link)";
    default: return "is not a regular file";
    }
}

// For what is said once a run for each file: true the first time that path is put into told.
bool first_told(std::set<std::string>& told, const char* path) {
    CriticalSectionLock lock(&g_logLock);
    return told.insert(path).second;
}

// A write into a diagnostics file that failed after it was opened (a full disk, a file-size limit, an I/O
// error): said once a run for each file, on standard error, which the desktop keeps, and for a trace in the
// log too. What follows is still written, so the file goes on when there is room again.
void tell_write_failure(bool trace, const char* path, int error) {
    static std::set<std::string> told;
    if (!first_told(told, path)) return;
    const char* what = trace ? "trace" : "log";
    const char* why = std::strerror(error ? error : EIO);
    std::fprintf(stderr, "qvauth: writing the %s file \"%s\" failed: %s; the %s is incomplete.\n", what, path,
                 why, what);
    if (trace) LogPrintf("Writing the trace file \"%s\" failed: %s; the trace is incomplete.", path, why);
}

// The size of an open file as it is on disk: after a failed write, what it holds, not what was offered.
unsigned int file_size(FILE* file) {
    struct stat st;
    return ::fstat(::fileno(file), &st) == 0 ? static_cast<unsigned int>(st.st_size) : 0;
}

// Whether what was given to the file since errno was cleared reached it; when not, why (errno), and the
// file may take more. A stream says a failed write only through its error flag: fwrite may count bytes
// that a flush then lost.
bool reached_file(FILE* file, bool given, int* error) {
    if (given && !std::ferror(file)) return true;
    *error = errno;
    std::clearerr(file);
    return false;
}

// The line at the head of a file started afresh because its backup failed; the bytes written.
unsigned int write_backup_notice(FILE* file, const char* prefix, const char* what, int result) {
    int n = std::fprintf(file, "%sCould not back up the %s file (%d); it was started afresh.\n", prefix, what,
                         result);
    return n > 0 ? static_cast<unsigned int>(n) : 0;
}

// A file that has passed the bound is closed with a line that says so and moved to its backup, as
// BackupFileToOld names it; the backup's result.
int roll_over(FILE** file, const char* path, unsigned int size, bool trace) {
    errno = 0;
    int error = 0;
    const bool said = std::fprintf(*file, "Log file size of %d exceeded max size of %d; closing.\n",
                                   static_cast<int>(size), static_cast<int>(g_logMaxSize)) > 0;
    if (!reached_file(*file, said && std::fflush(*file) == 0, &error)) tell_write_failure(trace, path, error);
    std::fclose(*file);
    *file = nullptr;
    return BackupFileToOld(path);
}

FILE* open_log(const char* path, bool afresh) {
    if (g_logRefusedPath == path) return nullptr;
    Refusal refusal;
    FILE* file = open_private_file(path, afresh, &refusal);
    if (refusal != Refusal::kNone) {
        g_logRefusedPath = path;
        std::fprintf(stderr, "qvauth: the log file \"%s\" %s; logging is off.\n", path,
                     refusal_text(refusal));
    } else if (!file) {
        // Each line tries again (a folder made writable, a disk with room): said once a run, and only when
        // logging is wanted.
        const int error = errno;
        static std::set<std::string> told;
        if (g_debugLevel && first_told(told, path))
            std::fprintf(stderr, "qvauth: the log file \"%s\" cannot be opened: %s; nothing is logged.\n",
                         path, std::strerror(error));
    }
    // Each line reaches the file as it ends, at every level: a crash or a kill loses none of them.
    if (file) std::setvbuf(file, nullptr, _IOLBF, BUFSIZ);
    return file;
}

bool write_log_line(const char* text) {
    if (!text) text = "";
    char timeText[16];
    FormatLogTime(time(nullptr), timeText);

    CriticalSectionLock lock(&g_logLock);
    if (g_logReopen) {
        if (g_logFile) std::fclose(g_logFile);
        g_logFile = nullptr;
        ensure_log_path();
        const bool afresh = backup_failed(g_logBackupResult);
        g_logFile = open_log(g_logPath, afresh);
        if (!g_logFile) return false;
        struct stat st;
        g_logSize = !afresh && ::stat(g_logPath, &st) == 0 ? static_cast<unsigned int>(st.st_size) : 0;
    }
    if (!g_logFile) return false;
    g_logReopen = 0;
    char prefix[64];
    int prefixLength = std::snprintf(prefix, sizeof prefix, "%s%4lx:", timeText, GetCurrentThreadId());
    if (prefixLength < 0) prefixLength = 0;
    errno = 0;
    unsigned int lineSize = 0;
    if (backup_failed(g_logBackupResult)) {
        lineSize += write_backup_notice(g_logFile, prefix, "log", g_logBackupResult);
        g_logBackupResult = 0;
    }
    size_t textLength = std::strlen(text);
    const bool given = std::fputs(prefix, g_logFile) >= 0 &&
                       std::fwrite(text, 1, textLength, g_logFile) == textLength &&
                       std::fputc('\n', g_logFile) != EOF && std::fflush(g_logFile) == 0;
    // The line end is one byte here; counting what was written keeps the roll-over at the real size.
    lineSize += static_cast<unsigned int>(prefixLength) + static_cast<unsigned int>(textLength) + 1;
    int error = 0;
    const bool written = reached_file(g_logFile, given, &error);
    if (written) {
        g_logSize += lineSize;
    } else {
        tell_write_failure(false, g_logPath, error);
        g_logSize = file_size(g_logFile);
    }
    if (g_logSize > g_logMaxSize) {
        g_logBackupResult = roll_over(&g_logFile, g_logPath, g_logSize, false);
        g_logSize = 0;
        g_logReopen = 1;
    }
    return written;
}
} // namespace

void WriteLogLine(const char* text) {
    write_log_line(text);
}

void LogText(const char* text) {
    if (g_debugLevel) WriteLogLine(text);
}

void LogPrintf(const char* format, ...) {
    if (!g_debugLevel) return;
    static char buffer[40000];
    CriticalSectionLock lock(&g_logLock);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    LogText(buffer);
}

void LogHexDump(const char* title, const char* data, int size) {
    if (!g_debugLevel) return;
    if (size < 0) size = 0;
    LogPrintf("%s %d bytes:", title ? title : "", size);
    char line[16 * 3 + 1];
    for (int row = 0; row < size; row += 16) {
        int n = size - row < 16 ? size - row : 16;
        char* p = line;
        for (int i = 0; i < n; ++i)
            p += std::snprintf(p, 4, "%-2.2x ", static_cast<unsigned char>(data[row + i]));
        *p = 0;
        LogText(line);
    }
}

namespace {
void log_bracketed(const char* data, int size, bool translate) {
    constexpr int kMaxBytes = 19996;
    if (size > kMaxBytes) size = kMaxBytes;
    std::string text;
    text.reserve(static_cast<size_t>(size) + 2);
    text += '[';
    for (int i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (translate) c = Ebc2Asc[c];
        text += c == 0 ? ' ' : static_cast<char>(c);
    }
    text += ']';
    LogText(text.c_str());
}
} // namespace

void LogDataTranslated(const char* title, const char* data, int size) {
    if (!g_debugLevel) return;
    LogHexDump(title, data, size);
    log_bracketed(data, size, true);
}

void LogDataRaw(const char* title, const char* data, int size) {
    if (!g_debugLevel) return;
    LogHexDump(title, data, size);
    log_bracketed(data, size, false);
}

void BytesToHex(const char* data, int length, const char* prefix, char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    static const char digits[] = "0123456789ABCDEF";
    size_t prefixLength = prefix ? std::strlen(prefix) : 0;
    size_t pos = 0;
    for (int i = 0; i < length; ++i) {
        if (pos + prefixLength + 2 >= outSize) break;
        std::memcpy(out + pos, prefix, prefixLength);
        pos += prefixLength;
        unsigned char c = static_cast<unsigned char>(data[i]);
        out[pos++] = digits[c >> 4];
        out[pos++] = digits[c & 15];
    }
    out[pos] = 0;
}

namespace {
// Opens the trace file of a connection; a refusal or a failure is said on standard error, as the log may be
// off, and in the log.
FILE* open_trace(const char* path, bool afresh) {
    Refusal refusal;
    FILE* file = open_private_file(path, afresh, &refusal);
    if (file) return file;
    const int error = errno;
    std::string why = refusal != Refusal::kNone ? refusal_text(refusal)
                                                : std::string("cannot be opened: ") + std::strerror(error);
    std::fprintf(stderr, "qvauth: the trace file \"%s\" %s; the session is not traced.\n", path, why.c_str());
    LogPrintf("The trace file \"%s\" %s; the session is not traced.", path, why.c_str());
    return nullptr;
}
} // namespace

bool OpenSessionTrace(struct_conn* conn, const char* path) {
    if (!conn) return false;
    CloseSessionTrace(conn);
    if (!path || !path[0]) return false;
    if (std::strlen(path) >= sizeof conn->sessionTracePath) {
        LogPrintf("The trace file name is too long (%d characters); the session is not traced.",
                  static_cast<int>(std::strlen(path)));
        return false;
    }
    std::snprintf(conn->sessionTracePath, sizeof conn->sessionTracePath, "%s", path);
    conn->sessionTrace = open_trace(path, true);
    conn->sessionTraceSize = 0;
    conn->sessionTraceOn = conn->sessionTrace ? 1 : 0;
    return conn->sessionTrace != nullptr;
}

void CloseSessionTrace(struct_conn* conn) {
    if (!conn) return;
    // The last dumps may still wait in the stream.
    if (conn->sessionTrace && std::fclose(conn->sessionTrace) != 0)
        tell_write_failure(true, conn->sessionTracePath, errno);
    conn->sessionTrace = nullptr;
    conn->sessionTraceOn = 0;
    conn->sessionTraceSize = 0;
    conn->sessionTracePath[0] = 0;
}

void TraceConnData(struct_conn* conn, const char* data, int length, const char* tag) {
    if (!conn || !conn->sessionTrace) return;
    if (length < 0) length = 0;
    std::string dump = tag ? tag : "";
    dump += "\nLen=" + std::to_string(length) + "\nData=\n";
    for (int row = 0; row < length; row += 16) {
        int n = length - row < 16 ? length - row : 16;
        char hex[16 * 3 + 1];
        BytesToHex(data + row, n, " ", hex, sizeof hex);
        dump += hex;
        dump += " |";
        for (int i = 0; i < n; ++i) {
            unsigned char c = Ebc2Asc[static_cast<unsigned char>(data[row + i])];
            dump += c < 32 || c > 127 ? '.' : static_cast<char>(c);
        }
        dump += "|\n";
    }
    errno = 0;
    int error = 0;
    if (reached_file(conn->sessionTrace,
                     std::fwrite(dump.data(), 1, dump.size(), conn->sessionTrace) == dump.size(), &error)) {
        conn->sessionTraceSize += static_cast<unsigned int>(dump.size());
    } else {
        tell_write_failure(true, conn->sessionTracePath, error);
        conn->sessionTraceSize = file_size(conn->sessionTrace);
    }
    // A trace the session view opened rolls over as the log does; one handed in without a name cannot.
    if (conn->sessionTraceSize <= g_logMaxSize || !conn->sessionTracePath[0]) return;
    const int backup = roll_over(&conn->sessionTrace, conn->sessionTracePath, conn->sessionTraceSize, true);
    conn->sessionTraceSize = 0;
    conn->sessionTrace = open_trace(conn->sessionTracePath, backup_failed(backup));
    conn->sessionTraceOn = conn->sessionTrace ? 1 : 0;
    if (conn->sessionTrace && backup_failed(backup))
        conn->sessionTraceSize = write_backup_notice(conn->sessionTrace, "", "trace", backup);
}

int StripExtension(char* name) {
    if (!name) return 0;
    char* slash = std::strrchr(name, '/');
    char* dot = std::strrchr(name, '.');
    if (dot && (!slash || dot > slash)) *dot = 0;
    return static_cast<int>(std::strlen(name));
}

int BackupFileToOld(const char* path) {
    if (!path) return 1;
    struct stat st;
    if (::stat(path, &st) != 0) return 1;
    std::string backup(path);
    std::vector<char> name(backup.begin(), backup.end());
    name.push_back(0);
    StripExtension(name.data());
    backup = std::string(name.data()) + ".Old";
    // An earlier backup is replaced; a folder of that name is not removed, even when empty: it is someone's.
    if (::lstat(backup.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ::unlink(backup.c_str()) != 0)) return 2;
    if (std::rename(path, backup.c_str()) != 0) return errno == ENOENT ? 1 : 3;
    return 0;
}
