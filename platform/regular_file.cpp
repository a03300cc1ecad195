#include "regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileReadResult ReadRegularFile(const char* path, size_t maxBytes, std::string* content, struct stat* info) {
    content->clear();
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileReadResult::Missing : FileReadResult::Failed;
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return FileReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        if (info) *info = st;
        return FileReadResult::NotRegular;
    }
    // The size is a hint: the file may grow or shrink while it is read, and the limit holds either way.
    size_t expected = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    content->reserve((expected < maxBytes ? expected : maxBytes) + 1);
    FileReadResult result = FileReadResult::Ok;
    char chunk[65536];
    for (;;) {
        size_t room = maxBytes - content->size();
        // One byte beyond the limit tells a file of exactly maxBytes from a longer one.
        size_t want = room + 1 < sizeof chunk ? room + 1 : sizeof chunk;
        ssize_t n = ::read(fd, chunk, want);
        if (n < 0) {
            if (errno == EINTR) continue;
            result = FileReadResult::Failed;
            break;
        }
        if (n == 0) break;
        if (static_cast<size_t>(n) > room) {
            content->append(chunk, room);
            result = FileReadResult::TooLarge;
            break;
        }
        content->append(chunk, static_cast<size_t>(n));
    }
    if (info && ::fstat(fd, info) != 0) *info = st;
    ::close(fd);
    if (result == FileReadResult::Failed) content->clear();
    return result;
}
