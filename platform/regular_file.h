// Reading a settings or table file whole, without letting the path stall the program: a device such as
// /dev/zero, a pipe or a folder is not read, and no more than a given size is taken in.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

enum class FileReadResult {
    Ok,         // the whole file is in content
    Missing,    // no such file
    NotRegular, // a device, a pipe, a socket or a folder: nothing read
    TooLarge,   // content holds the first maxBytes bytes only
    Failed,     // it could not be opened or read
};

// Reads the regular file at path (a symbolic link is followed) into content. Opening does not wait for a
// pipe's writer. When info is given it receives the file's status as it was after the read.
FileReadResult ReadRegularFile(const char* path, size_t maxBytes, std::string* content,
                               struct stat* info = nullptr);
