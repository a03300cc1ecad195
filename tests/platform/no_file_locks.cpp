#include "no_file_locks.h"

#include <atomic>
#include <cerrno>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
std::atomic<int> g_flockError{0};
}

NoFileLocks::NoFileLocks(int error) {
    g_flockError = error;
}

NoFileLocks::~NoFileLocks() {
    g_flockError = 0;
}

// Linked into the test program, this stands in for the C library's flock in every caller of the program,
// the platform library's included; without an error set it is the system call itself.
extern "C" int flock(int fd, int operation) noexcept {
    if (const int error = g_flockError.load()) {
        errno = error;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
