// A disk that takes no more: while this object lives, no file of the process can grow past the given size
// (a write beyond it fails as on a full file system), without mounting anything.
#pragma once

#include <csignal>
#include <fstream>
#include <string>
#include <sys/resource.h>

class FullDisk {
  public:
    explicit FullDisk(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_signal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

  private:
    rlimit m_saved{};
    void (*m_signal)(int) = nullptr;
};

// Adds a section of padding to the file, so that a save of it needs more than bytes of disk.
inline void PadPast(const std::string& path, size_t bytes) {
    std::ofstream padding(path, std::ios::binary | std::ios::app);
    padding << "\n[Padding]\n";
    for (size_t i = 0, written = 0; written <= bytes; ++i) {
        const std::string line = "p" + std::to_string(i) + "=" + std::string(90, 'x') + "\n";
        padding << line;
        written += line.size();
    }
}
