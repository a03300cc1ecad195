/*
 * Finds per-user folders from the XDG variables or the home folder, and creates a folder chain one
 * prefix at a time.
 */
#include "paths.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string home_dir() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    struct passwd* pw = getpwuid(getuid());
    // Without HOME or a password entry, /tmp stands in as home.
    return pw && pw->pw_dir ? pw->pw_dir : "/tmp";
}

std::string xdg_dir(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // The XDG rules ignore relative paths.
    std::string base = value && value[0] == '/' ? std::string(value) : home_dir() + fallback;
    return base + "/qvauth";
}
} // namespace

std::string UserConfigDir() {
    return xdg_dir("XDG_CONFIG_HOME", "/.config");
}
std::string UserStateDir() {
    return xdg_dir("XDG_STATE_HOME", "/.local/state");
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 passes over a leading slash, so "/a/b" tries "/a" then "/a/b".
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        // An existing entry at any level is accepted; the stat below rejects a final one that is
        // not a folder.
        if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
