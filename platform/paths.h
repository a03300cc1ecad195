// Per-user folders (XDG base directories) that stand in for the Windows folders.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/qvauth, else ~/.config/qvauth. Not created.
std::string UserConfigDir();
// $XDG_STATE_HOME/qvauth, else ~/.local/state/qvauth. Not created.
std::string UserStateDir();
// Creates a folder and its parents; true when it exists afterwards.
bool MakeDirectories(const std::string& path);
