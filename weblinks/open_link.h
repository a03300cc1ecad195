// Opening a link: the desktop's handler first, then the open command registered for the ".htm" file class,
// and the texts that report a failure. The platform calls are passed in, so tests see what would run.
#pragma once

#include "registry.h"

#include <functional>
#include <string>
#include <vector>

struct LinkOpenPlatform {
    // The desktop's "open" of a URL; above 32 is success, as the shell reports.
    std::function<int(const std::string& url)> shellOpen;
    // The default value of a registry key; 0 on success.
    std::function<long(HKEY root, const std::string& subKey, std::string* value)> readRegDefault;
    // Starts a program with its arguments, no shell between; above 32 is success.
    std::function<int(const std::string& program, const std::vector<std::string>& args)> startProgram;
};

constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_NOASSOC = 31;
// The result for a link of a kind that is never opened (see IsOpenableUrl); no program was asked.
constexpr int LINK_KIND_NOT_OPENED = -2;

// The URL with every blank as "%20".
std::string UrlWithEscapedBlanks(const std::string& url);
// Only web pages and local files are handed to a program; "mailto:", "javascript:", a bare command name and
// the like are refused.
bool IsOpenableUrl(const std::string& url);
// Splits a registered open command into program and arguments the way Windows reads a command line
// (double quotes group, a quote inside is written \"), after cutting it at the first "\"%1\"" or "%1".
// The URL becomes one more argument of its own. False when no program is left.
bool BuildFallbackCommand(const std::string& classCommand, const std::string& url, std::string* program,
                          std::vector<std::string>* args);
// The default value of root\subKey, at most 259 characters; 0 or the registry's error.
long ReadRegDefault(HKEY root, const std::string& subKey, std::string* value);
// Opens url and returns the final result (above 32: opened). Refused URLs give LINK_KIND_NOT_OPENED.
int OpenLinkWith(const std::string& url, const LinkOpenPlatform& platform);
// "Unable to open hyperlink:\n\n", the link's name in quotes (always for a refused link, otherwise when
// one is given) and the text for the result.
std::string OpenLinkErrorText(int result, const std::string& linkName = std::string());
