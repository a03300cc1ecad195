// The application's commands that belong to no window: the key-mapping listings, the recent-file list and
// the commands of the authoring tool that do nothing here.
#pragma once

#include <string>
#include <vector>

class CVardaApp;

// Puts a name at the top of a recent-file list: a name already there (the last entry aside) moves up, a
// new one pushes the last entry out. Names holding "!" and an empty list are left alone.
void AddToRecentList(std::vector<std::string>* names, const std::string& name);

// The key-mapping commands and the authoring tool's commands, on the application's command table.
void InstallAppCommands(CVardaApp* app);

// Configure (32934) and the older options dialog (32847), on the application's command table.
void InstallOptionCommands(CVardaApp* app);
