// Another process for tests of what several copies of the program do at once, and of calls that must not
// hang: a body run in a child within a deadline, and a folder lock that a child holds.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

// Runs body in a child process and gives its exit code, or -1 when it was still running at the deadline
// (it is killed then), or -2 when it ended otherwise (a crash, an allocation that failed). Outside the
// sanitizers the child may use at most 1 GB, so a read without end fails fast instead of filling memory.
inline int RunInChild(const std::function<int()>& body, std::chrono::seconds deadline) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -2;
    if (pid == 0) {
        if (!kUnderSanitizer) {
            const rlimit memory{1ul << 30, 1ul << 30};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        int rc = 3;
        try {
            rc = body();
        } catch (...) {
            rc = 4;
        }
        std::fflush(nullptr);
        ::_exit(rc);
    }
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (done < 0 && errno != EINTR) return -2;
        if (std::chrono::steady_clock::now() > end) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Several copies of the program at once: body(copy) runs in each of count children started together, each
// reporting whether all went well. True when every child ended with success within the deadline.
inline bool RunCopiesAtOnce(int count, const std::function<bool(int copy)>& body,
                            std::chrono::seconds deadline) {
    std::fflush(nullptr);
    std::vector<pid_t> children;
    for (int copy = 0; copy < count; ++copy) {
        const pid_t pid = ::fork();
        if (pid < 0) break;
        if (pid == 0) ::_exit(body(copy) ? 0 : 1);
        children.push_back(pid);
    }
    bool all = static_cast<int>(children.size()) == count;
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (pid_t pid : children) {
        int status = 0;
        pid_t done;
        while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done != pid) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            all = false;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            all = false;
        }
    }
    return all;
}

// Another copy of the program that takes a folder's lock and, keeping it, runs body (whose result is its
// exit code); the lock goes when body returns. The constructor returns once the lock is held.
class LockHoldingCopy {
  public:
    LockHoldingCopy(const std::string& folder, const std::function<int()>& body) {
        int ready[2];
        if (::pipe(ready) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        std::fflush(nullptr);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
            char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
            if (::write(ready[1], &ok, 1) != 1 || ok != 'y') ::_exit(100);
            ::_exit(body());
        }
        ::close(ready[1]);
        char ok = 0;
        if (m_pid < 0 || ::read(ready[0], &ok, 1) != 1 || ok != 'y')
            ADD_FAILURE() << "the lock was not taken";
        ::close(ready[0]);
    }
    ~LockHoldingCopy() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        Wait();
    }
    LockHoldingCopy(const LockHoldingCopy&) = delete;
    LockHoldingCopy& operator=(const LockHoldingCopy&) = delete;
    // The copy's exit code once it has ended; -2 when it did not end by itself.
    int Wait() {
        if (m_pid <= 0) return -2;
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }

  private:
    pid_t m_pid = -1;
};

// Another copy of the program that keeps a folder's lock until this object goes.
class HeldFolderLock {
  public:
    explicit HeldFolderLock(const std::string& folder)
        : m_copy(folder, [] {
              for (;;)
                  ::pause();
              return 0;
          }) {}

  private:
    LockHoldingCopy m_copy;
};

// Another copy of the program that takes a folder's lock and, keeping it, replaces a file of that folder
// ten times a second, count times: text, then a line that changes each time. The lock goes after the last.
class RewritingCopy {
  public:
    RewritingCopy(const std::string& folder, const std::string& file, const std::string& text, int count)
        : m_copy(folder, [=] {
              const std::string next = folder + "/rewriting.new";
              for (int i = 0; i < count; ++i) {
                  std::FILE* f = std::fopen(next.c_str(), "w");
                  if (!f || std::fprintf(f, "%s[Rewriting]\nw=%d\n", text.c_str(), i) < 0 ||
                      std::fclose(f) != 0)
                      return 2;
                  if (std::rename(next.c_str(), file.c_str()) != 0) return 3;
                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
              }
              return 0;
          }) {}

  private:
    LockHoldingCopy m_copy;
};
