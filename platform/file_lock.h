// Settings files that several copies of the program (or several users, for a shared folder) read, change and
// replace: a lock that the copies honour around each read-modify-write.
#pragma once

#include <chrono>
#include <string>

// Holds an exclusive lock on the folder of a settings file, so that another copy cannot change the file
// between this copy's read and its write (each write replaces the file, so a lock on the file itself would
// not last). The folder is that of the file a symbolic link leads to, which every copy locks whatever path
// it uses. A lock is waited for while the copy that keeps it goes on changing the file (up to
// kFileLockWaitLimitSeconds); a lock kept for kFileLockWaitSeconds with no change of the file is not waited
// for any further: the write goes on without it, and that is reported once (what names the file in the
// report).
constexpr int kFileLockWaitSeconds = 5;
constexpr int kFileLockWaitLimitSeconds = 60;

// The saves of one close of the program (the main window's settings as it closes, the recent-file list as
// the program ends) wait for a lock that another copy keeps with one budget: together at most
// kFileLockWaitLimitSeconds, and once a wait of theirs has run out, the rest go on at once, unreported.
// Open on the thread that saves, from the start of the close to its end; they nest.
class LockWaitBudget {
  public:
    // A test may give the close a shorter budget than the minute (an inner budget keeps the outer one's).
    explicit LockWaitBudget(
        std::chrono::milliseconds total = std::chrono::seconds(kFileLockWaitLimitSeconds));
    ~LockWaitBudget();
    LockWaitBudget(const LockWaitBudget&) = delete;
    LockWaitBudget& operator=(const LockWaitBudget&) = delete;
};

// What ends a wait for a lock at once (an end signal came): asked at each step of a wait, so no more than
// the read of a flag. While it says so, a write goes on without the lock as when its wait runs out, and no
// write waits. Null: nothing ends a wait early.
void SetLockWaitEnd(bool (*waitEnds)());
// Whether waits end at once now; for other waits of the program that an end must not hold up.
bool LockWaitEnds();

// Told on the waiting thread once a write has waited kLockWaitNoticeDelay for a lock that another copy keeps
// (true) and when that wait is over (false), so that the program can say why it does not answer meanwhile.
// Returns the notice it replaces; null: nobody is told.
constexpr std::chrono::milliseconds kLockWaitNoticeDelay{200};
using LockWaitNotice = void (*)(bool waiting);
LockWaitNotice SetLockWaitNotice(LockWaitNotice notice);

class FolderWriteLock {
  public:
    // With create false a missing folder is not made: exists() is false then, and nothing is locked.
    FolderWriteLock(const std::string& fileName, bool create, const char* what);
    ~FolderWriteLock();
    FolderWriteLock(const FolderWriteLock&) = delete;
    FolderWriteLock& operator=(const FolderWriteLock&) = delete;
    bool exists() const { return m_exists; }
    bool locked() const { return m_locked; }

  private:
    int m_fd = -1;
    bool m_exists = true;
    bool m_locked = false;
};
