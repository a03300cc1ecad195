// Thread ids and time texts as the Windows C runtime gives them.
#pragma once

#include <ctime>

unsigned long GetCurrentThreadId();

// The 26-character ctime text ("Www Mmm dd hh:mm:ss yyyy\n" and a terminator) of a time, local time zone.
void FormatCTime(time_t t, char out[26]);
