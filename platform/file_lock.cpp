#include "file_lock.h"

#include "atomic_file.h"
#include "diagnostics.h"
#include "paths.h"
#include "profile.h"
#include "settings_save.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// The open save of this thread (settings_save.h), kept with the lock: its writes wait for a lock once.
struct SaveState {
    int depth = 0;
    bool waitRanOut = false;   // a wait of the current save ran out: the rest of it does not wait
    bool failed = false;       // a write of the current save failed
    std::string failureText;   // what the user is to be told of it
    std::string failureReason; // why it failed, told or not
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
    Commit();
    if (--t_save.depth == 0) t_save = SaveState();
}

bool SettingsSaveScope::Commit() {
    if (t_save.depth == 1) CommitCollectedProfileWrites();
    return !t_save.failed;
}

const std::string& SettingsSaveScope::FailureText() const {
    return t_save.failureText;
}

const std::string& SettingsSaveScope::FailureReason() const {
    return t_save.failureReason;
}

bool SettingsSaveOpen() {
    return t_save.depth > 0;
}

void NoteSettingsSaveFailure(const std::string& reason, bool tell) {
    if (t_save.depth == 0) return;
    t_save.failed = true;
    if (t_save.failureReason.empty()) t_save.failureReason = reason;
    if (tell && t_save.failureText.empty()) t_save.failureText = reason;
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
    // A copy that keeps the lock while it goes on writing the file is at work, not stuck: its writes are
    // waited for. Only a lock kept while the file stays as it was runs out.
    using Clock = std::chrono::steady_clock;
    const auto limit = Clock::now() + std::chrono::seconds(kFileLockWaitLimitSeconds);
    auto deadline = Clock::now() + std::chrono::seconds(kFileLockWaitSeconds);
    struct stat last {};
    bool seen = ::stat(target.c_str(), &last) == 0;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        const auto now = Clock::now();
        if (error == EWOULDBLOCK && wait && now <= deadline) {
            struct stat st {};
            const bool present = ::stat(target.c_str(), &st) == 0;
            if (present != seen || (present && (st.st_ino != last.st_ino || st.st_size != last.st_size ||
                                                st.st_mtim.tv_sec != last.st_mtim.tv_sec ||
                                                st.st_mtim.tv_nsec != last.st_mtim.tv_nsec))) {
                deadline = std::min(limit, now + std::chrono::seconds(kFileLockWaitSeconds));
                last = st;
                seen = present;
            }
        }
        if (error != EWOULDBLOCK || !wait || now > deadline) {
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
