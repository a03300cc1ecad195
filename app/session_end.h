// The end of the desktop session and SIGTERM: both end the program as File > Exit does, the frame closing
// with its saves, without any question that would hold up a logout.
#pragma once

#include <functional>

// Routes SIGTERM (through a pipe read on the GUI thread) and the session manager's quit request to
// endSession. Installed once; a later call replaces the function.
void InstallSessionEndHandlers(std::function<void()> endSession);
