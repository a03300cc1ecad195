#include "file_lock.h"

#include "atomic_file.h"
#include "diagnostics.h"
#include "paths.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

struct SaveState {
    int depth = 0;
    bool waitRanOut = false; // a wait of the current save ran out: the rest of it does not wait
};

thread_local SaveState t_save;

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

SettingsSaveScope::SettingsSaveScope() {
    ++t_save.depth;
}

SettingsSaveScope::~SettingsSaveScope() {
    if (--t_save.depth == 0) t_save.waitRanOut = false;
}

FolderWriteLock::FolderWriteLock(const std::string& fileName, bool create, const char* what) {
    std::string target;
    if (!ResolveFileLinks(fileName, &target)) target = fileName;
    const std::string folder = folder_of(target);
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0 && errno == ENOENT) {
        if (!create) {
            m_exists = false;
            return;
        }
        MakeDirectories(folder);
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (m_fd < 0) return;
    const bool wait = !(t_save.depth > 0 && t_save.waitRanOut);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kFileLockWaitSeconds);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || !wait || std::chrono::steady_clock::now() > deadline) {
            if (error == EWOULDBLOCK && t_save.depth > 0) {
                // Said once a save: its later writes do not wait and are not reported again.
                if (t_save.waitRanOut) return;
                t_save.waitRanOut = true;
            }
            ReportDiagnostic("%s \"%s\" is written without its lock (%s)", what, fileName.c_str(),
                             error == EWOULDBLOCK ? "another copy holds it" : std::strerror(error));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_locked = true;
}

FolderWriteLock::~FolderWriteLock() {
    if (m_fd >= 0) ::close(m_fd); // closing releases the lock
}
