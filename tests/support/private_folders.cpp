#include "private_folders.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {

std::string g_root;
pid_t g_owner;

void remove_at_exit() {
    // A forked child that exits (a death test) must not take its parent's folder along.
    if (!g_root.empty() && getpid() == g_owner) RemoveTree(g_root);
}

} // namespace

void RemoveTree(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (error) return;
    if (fs::is_directory(status)) {
        ::chmod(path.c_str(), S_IRWXU);
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            RemoveTree(it->path().string());
    }
    fs::remove(path, error);
}

const std::string& UsePrivateFolders() {
    if (!g_root.empty()) return g_root;
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvauth-test-XXXXXX";
    if (!mkdtemp(name.data())) {
        name = "/tmp/qvauth-test-XXXXXX";
        if (!mkdtemp(name.data())) return g_root;
    }
    g_root = name;
    g_owner = getpid();
    std::atexit(remove_at_exit);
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
