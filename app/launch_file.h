// The launch-file type ".tov": registered at every start in the registry stand-in and the freedesktop way
// (a desktop entry and a MIME package under the user's data folder).
#pragma once

#include <QString>

#include <string>

// The running executable's full path (at most 1023 characters), empty when the system does not say.
std::string RunningExecutablePath();
// The question asked when another copy is registered.
extern const char* const kTakeOverQuestion;
// The executable as one argument of a desktop entry's Exec key, quoted and escaped as the entry format asks.
QString DesktopExecArgument(const QString& path);
// $XDG_DATA_HOME, else ~/.local/share.
QString UserDataDir();
// Writes the desktop entry (Exec = the executable and the file) and the MIME package; the desktop entry's
// Exec is rewritten only when writeCommand is set or the entry is missing. Returns whether anything changed.
bool RegisterFreedesktopLaunchType(const std::string& executable, bool writeCommand);
