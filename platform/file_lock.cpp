#include "file_lock.h"

#include "atomic_file.h"
#include "diagnostics.h"
#include "paths.h"
#include "profile.h"
#include "settings_save.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// The open save of this thread (settings_save.h), kept with the lock: its writes wait for a lock once.
struct SaveState {
    int depth = 0;
    bool waitRanOut = false;    // a wait of the current save ran out: the rest of it does not wait
    bool failed = false;        // a write of the current save failed
    std::string failureText;    // what the user is to be told of it
    std::string failureReason;  // why it failed, told or not
    bool failureLogged = false; // the log file holds the line of why
};

thread_local SaveState t_save;

// The waits of the saves of one close (LockWaitBudget).
struct CloseWaits {
    int depth = 0;
    bool ranOut = false;                          // a wait ran out: the rest do not wait
    std::chrono::steady_clock::duration waited{}; // of the one budget
    std::chrono::steady_clock::duration total{};  // the budget
};

thread_local CloseWaits t_close;

std::atomic<bool (*)()> g_waitEnds{nullptr};
std::atomic<LockWaitNotice> g_waitNotice{nullptr};

// The wait of one write, told once when it begins and once when it is over, however it ends.
class WaitShown {
  public:
    WaitShown() = default;
    WaitShown(const WaitShown&) = delete;
    WaitShown& operator=(const WaitShown&) = delete;
    ~WaitShown() {
        if (m_notice) m_notice(false);
    }
    void Begin() {
        if (m_begun) return;
        m_begun = true;
        m_notice = g_waitNotice.load();
        if (m_notice) m_notice(true);
    }

  private:
    bool m_begun = false;
    LockWaitNotice m_notice = nullptr;
};

bool wait_ends() {
    bool (*waitEnds)() = g_waitEnds.load();
    return waitEnds && waitEnds();
}

// A lock that the file system refuses (NFS without its lock service, and others) is refused at every write
// of the file: that is said once a run for each file and reason, not at every save.
bool first_refusal(const std::string& fileName, int error) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, int>> told;
    std::lock_guard<std::mutex> hold(mutex);
    return told.emplace(fileName, error).second;
}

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

bool SettingsSaveScope::FailureLogged() const {
    return t_save.failureLogged;
}

bool SettingsSaveOpen() {
    return t_save.depth > 0;
}

void NoteSettingsSaveFailure(const std::string& reason, bool tell, bool logged) {
    if (t_save.depth == 0) return;
    t_save.failed = true;
    if (t_save.failureReason.empty()) {
        t_save.failureReason = reason;
        t_save.failureLogged = logged;
    }
    if (tell && t_save.failureText.empty()) t_save.failureText = reason;
}

LockWaitBudget::LockWaitBudget(std::chrono::milliseconds total) {
    if (t_close.depth++ == 0) t_close.total = total;
}

LockWaitBudget::~LockWaitBudget() {
    if (--t_close.depth == 0) t_close = CloseWaits();
}

void SetLockWaitEnd(bool (*waitEnds)()) {
    g_waitEnds = waitEnds;
}

bool LockWaitEnds() {
    return wait_ends();
}

LockWaitNotice SetLockWaitNotice(LockWaitNotice notice) {
    return g_waitNotice.exchange(notice);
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
    const bool closing = t_close.depth > 0;
    const bool wait = !(t_save.depth > 0 && t_save.waitRanOut) && !(closing && t_close.ranOut);
    // A copy that keeps the lock while it goes on writing the file is at work, not stuck: its writes are
    // waited for. Only a lock kept while the file stays as it was runs out.
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto limit =
        start + (closing ? t_close.total - t_close.waited : std::chrono::seconds(kFileLockWaitLimitSeconds));
    auto deadline = std::min(limit, start + std::chrono::seconds(kFileLockWaitSeconds));
    struct stat last {};
    bool seen = ::stat(target.c_str(), &last) == 0;
    WaitShown shown;
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        const auto now = Clock::now();
        // The program is to end: the write goes on now, as when the wait runs out.
        const bool ends = error == EWOULDBLOCK && wait_ends();
        if (error == EWOULDBLOCK && wait && !ends && now <= deadline) {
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
        if (error != EWOULDBLOCK || !wait || ends || now > deadline) {
            if (closing) t_close.waited += now - start;
            if (error == EWOULDBLOCK && (t_save.depth > 0 || closing)) {
                // Said once a save, and once a close: their later writes do not wait and are not reported
                // again.
                const bool told = (t_save.depth > 0 && t_save.waitRanOut) || (closing && t_close.ranOut);
                if (t_save.depth > 0) t_save.waitRanOut = true;
                if (closing) t_close.ranOut = true;
                if (told) return;
            } else if (error != EWOULDBLOCK && !first_refusal(fileName, error)) {
                return;
            }
            ReportDiagnostic("%s \"%s\" is written without its lock (%s)", what, fileName.c_str(),
                             error == EWOULDBLOCK ? "another copy holds it" : std::strerror(error));
            return;
        }
        // A contention of a few milliseconds is not worth a busy cursor and a repaint.
        if (now - start >= kLockWaitNoticeDelay) shown.Begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (closing) t_close.waited += Clock::now() - start;
    m_locked = true;
}

FolderWriteLock::~FolderWriteLock() {
    if (m_fd >= 0) ::close(m_fd); // closing releases the lock
}
