// Replacing a file's content so that a crash or a full disk leaves either the old or the new file whole.
#pragma once

#include <string>

// Writes content to a temporary file beside path, syncs it and renames it over path. Creates missing parent
// folders. Returns false (and leaves the old file untouched) on any failure. A temporary file that a killed
// write left beside path is never read, and the next write of path removes it (callers serialise their
// writes of one file, so none of them is another's write in progress).
bool WriteFileAtomically(const std::string& path, const std::string& content);
