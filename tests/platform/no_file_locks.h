// A file system without locks (NFS without its lock service, some FUSE and network file systems): while an
// object of this class lives, every flock call of the process fails with the error it was given.
#pragma once

class NoFileLocks {
  public:
    explicit NoFileLocks(int error);
    ~NoFileLocks();
    NoFileLocks(const NoFileLocks&) = delete;
    NoFileLocks& operator=(const NoFileLocks&) = delete;
};
