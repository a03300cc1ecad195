// Every test process works in a folder of its own: home, configuration, data, state, cache, runtime and
// temporary files all point into it, so nothing a test writes reaches the user's folders or another test
// process, and the folder goes when the process ends, whatever its tests did, also when SIGTERM, SIGINT,
// SIGHUP or an abort ends it (the process then still ends by that signal).
#pragma once

#include <string>

namespace testsupport {

// Makes the folder once and points HOME, the XDG_* folders and TMPDIR into it. Returns its path, "" when
// it could not be made.
const std::string& UsePrivateFolders();

// Removes a folder and everything in it, folders a test made unreadable included.
void RemoveTree(const std::string& path);

} // namespace testsupport
