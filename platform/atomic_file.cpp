#include "atomic_file.h"

#include "paths.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool ResolveFileLinks(const std::string& path, std::string* target) {
    std::string current = path;
    // The system's own limit on links followed in one lookup.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = current;
            return true;
        }
        char link[PATH_MAX];
        ssize_t n = ::readlink(current.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof link) {
            *target = current;
            return true;
        }
        std::string next(link, static_cast<size_t>(n));
        size_t slash = current.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = current.substr(0, slash + 1) + next;
        current = next;
    }
    errno = ELOOP;
    return false;
}

namespace {

constexpr char kTempSuffix[] = ".tmpXXXXXX";

// A write killed before its rename leaves its temporary file; nothing reads it, and a later write of the
// same file removes it. A write in progress keeps a lock on its temporary file until it has renamed it, so
// one that the clean-up cannot lock belongs to a running write (of another copy, or of this one) and stays.
void remove_stale_temporaries(const std::string& path) {
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string stem = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const size_t nameLength = stem.size() + std::strlen(kTempSuffix) - 4;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strlen(entry->d_name) != nameLength ||
            std::strncmp(entry->d_name, stem.c_str(), stem.size()))
            continue;
        // The six characters mkstemp puts in place of the X's.
        bool made = true;
        for (const char* c = entry->d_name + stem.size(); *c; ++c)
            made = made && std::isalnum(static_cast<unsigned char>(*c));
        if (!made) continue;
        const int fd =
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::fstatat(::dirfd(dir), entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A new temporary file beside path, locked, and still under its name: the clean-up of another write may
// take a file between its creation and its lock, and remove it. Where the file system has no locks (NFS
// without its lock service, and others that refuse flock) the file is written without one: no clean-up can
// lock it there either, so none takes it. A failure leaves no file of its own behind, and errno says why.
int create_locked_temporary(const std::string& path, std::string* temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        *temp = path + kTempSuffix;
        const int fd = ::mkstemp(temp->data());
        if (fd < 0) return -1;
        // Blocking, the lock fails only where there is none to take.
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
        struct stat opened, named;
        if (::fstat(fd, &opened) != 0) {
            const int error = errno;
            ::unlink(temp->c_str());
            ::close(fd);
            errno = error;
            return -1;
        }
        if (::stat(temp->c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return fd;
        // Taken by the clean-up of another write before it was locked: nothing of it is left to remove.
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

} // namespace

bool WriteFileAtomically(const std::string& linkOrPath, const std::string& content) {
    std::string path;
    if (!ResolveFileLinks(linkOrPath, &path)) return false;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) MakeDirectories(path.substr(0, slash));
    remove_stale_temporaries(path);
    std::string temp;
    const int fd = create_locked_temporary(path, &temp);
    if (fd < 0) return false;
    // Keep the permissions of the file being replaced, if any.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    const char* p = content.data();
    size_t left = content.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    const int error = errno;
    if (!ok) ::unlink(temp.c_str());
    // The lock goes with the descriptor, once the file is no longer under its temporary name; the content
    // was synced, so a late error of the close says nothing about it.
    ::close(fd);
    errno = error;
    return ok;
}
