#include "private_folders.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {

std::string g_root;
// The same path for the signal handler, which may not touch a std::string.
char g_rootPath[4096];
pid_t g_owner;

// Signals that end a test process while it can still tidy up: a kill or ctest's time-out, Ctrl+C, a closed
// terminal, an abort (a failed assertion of the library, std::terminate).
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGABRT};

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Removes `name` under the folder `parent` and, for a folder, everything in it, made readable first; true
// when it is gone. Only calls that are safe in a signal handler: no allocation, no locks, no path longer
// than the one given.
bool remove_at(int parent, const char* name, int depth) {
    struct stat status;
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISDIR(status.st_mode)) return ::unlinkat(parent, name, 0) == 0;
    if (depth < 64) {
        ::fchmodat(parent, name, S_IRWXU, 0);
        const int folder = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) {
            // The listing is read again from the start while a pass removes something: removals move what a
            // listing has left, and an entry that cannot go ends the passes instead of repeating them.
            alignas(dirent64) char entries[2048];
            bool removed = true;
            while (removed) {
                removed = false;
                ::lseek(folder, 0, SEEK_SET);
                const ssize_t n = ::getdents64(folder, entries, sizeof entries);
                for (ssize_t at = 0; at < n;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
                    at += entry->d_reclen;
                    if (!is_dot_entry(entry->d_name) && remove_at(folder, entry->d_name, depth + 1))
                        removed = true;
                }
            }
            ::close(folder);
        }
    }
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

void remove_own_folder() {
    // A forked child (a death test, a copy of the program) must not take its parent's folder along.
    if (g_rootPath[0] && ::getpid() == g_owner) remove_at(AT_FDCWD, g_rootPath, 0);
}

void remove_on_signal(int signal) {
    const int saved = errno;
    remove_own_folder();
    // Ended as the signal ends a process, so whoever waits for it sees the signal. It is blocked until the
    // handler returns, and arrives then with the default action.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    errno = saved;
}

void remove_on_ending_signals() {
    for (int signal : kEndingSignals) {
        struct sigaction action {};
        // A signal ignored when the process started (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
        action = {};
        action.sa_handler = remove_on_signal;
        sigemptyset(&action.sa_mask);
        for (int other : kEndingSignals)
            sigaddset(&action.sa_mask, other);
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

void RemoveTree(const std::string& path) {
    remove_at(AT_FDCWD, path.c_str(), 0);
}

const std::string& UsePrivateFolders() {
    if (!g_root.empty()) return g_root;
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvauth-test-XXXXXX";
    if (name.size() >= sizeof g_rootPath || !mkdtemp(name.data())) {
        name = "/tmp/qvauth-test-XXXXXX";
        if (!mkdtemp(name.data())) return g_root;
    }
    g_root = name;
    std::memcpy(g_rootPath, name.c_str(), name.size() + 1);
    g_owner = getpid();
    std::atexit(remove_own_folder);
    remove_on_ending_signals();
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"},
                   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_DATA_HOME", "data"},
                   {"XDG_STATE_HOME", "state"},
                   {"XDG_CACHE_HOME", "cache"},
                   {"XDG_RUNTIME_DIR", "runtime"},
                   {"TMPDIR", "tmp"}};
    for (const auto& f : folders) {
        const std::string path = g_root + "/" + f.folder;
        ::mkdir(path.c_str(), S_IRWXU);
        setenv(f.variable, path.c_str(), 1);
    }
    return g_root;
}

} // namespace testsupport
