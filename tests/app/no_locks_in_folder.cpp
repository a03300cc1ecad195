// Loaded into a copy of the program (LD_PRELOAD), this stands in for the C library's flock: a file under the
// folder that QVAUTH_TEST_NO_LOCKS_IN names refuses every lock with ENOLCK, as a file system without locks
// does (NFS without its lock service, some containers); every other file locks as usual.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
bool under_folder_without_locks(int fd) {
    const char* folder = std::getenv("QVAUTH_TEST_NO_LOCKS_IN");
    if (!folder || !folder[0]) return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = 0;
    const size_t folderLength = std::strlen(folder);
    return std::strncmp(path, folder, folderLength) == 0 &&
           (path[folderLength] == '/' || !path[folderLength]);
}
} // namespace

extern "C" int flock(int fd, int operation) noexcept {
    if (under_folder_without_locks(fd)) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_flock, fd, operation));
}
