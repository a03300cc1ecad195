/*
 * Gives the kernel thread id and a ctime text, with a fixed placeholder text when conversion
 * fails.
 */
#include "system.h"

#include <cstring>
#include <sys/syscall.h>
#include <unistd.h>

unsigned long GetCurrentThreadId() {
    return static_cast<unsigned long>(::syscall(SYS_gettid));
}

void FormatCTime(time_t t, char out[26]) {
    if (!::ctime_r(&t, out)) std::strcpy(out, "??? ??? ?? ??:??:?? ????\n");
}
