// Replacing a file's content so that a crash or a full disk leaves either the old or the new file whole.
#pragma once

#include <string>

// The file that path names once its symbolic links are followed (path itself when it is no link). A link
// whose target does not exist yet still names it. False for a loop of links.
bool ResolveFileLinks(const std::string& path, std::string* target);

// Writes content to a temporary file beside path, syncs it and renames it over path. A path that is a
// symbolic link keeps it: the file it leads to is the one replaced. Creates missing parent folders. Returns
// false (and leaves the old file untouched, and no temporary file) on any failure, with errno telling why. A
// temporary file that a killed write left beside the file is never read, and a later write of it removes
// it; that of a write still under way, in this process or another, is locked by it and stays. On a file
// system without locks the temporary file is written unlocked, and what a killed write left stays.
bool WriteFileAtomically(const std::string& path, const std::string& content);
