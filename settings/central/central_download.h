// Fetching the centralized settings at start-up: the download over http, https or file, bounded in time
// and size, and the start-up step that shows the waiting window around it.
#pragma once

#include "central_fetch.h"
#include "central_settings.h"

#include <string>

class CWndWaiting;

// Fetches the text at the URL (FetchCentralText, within the limits) and writes its
// values into the application profile (ApplyCentralizedSettings). Only a text received whole, with a
// successful answer, is written: any failure leaves the profile as it was. The count is set to 0 first,
// then to the number of values written.
enum_central_result
DownloadCentralizedSettings(const std::string& url, int* count, const std::string& agent,
                            const CentralDownloadLimits& limits = CentralDownloadLimits());

// The start-up step: when the URL is longer than four characters, shows the waiting window (kept in
// waiting) and fetches. On failure the window turns red with the failure message and stays, for the main
// frame's timer to remove; on success, with a trace level above 0, it goes at once. Returns the result,
// or -1 when nothing was fetched.
int GetCentralizedSettingsAtStartUp(const std::string& url, const std::string& productName,
                                    CWndWaiting** waiting,
                                    const CentralDownloadLimits& limits = CentralDownloadLimits());
