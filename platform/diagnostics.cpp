/*
 * Formats each report printf-style and hands the text to the one installed hook; without a hook
 * nothing is formatted and the report returns false.
 */
#include "diagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<DiagnosticHook> g_diagnosticHook{nullptr};
}

void SetDiagnosticHook(DiagnosticHook hook) {
    g_diagnosticHook = hook;
}

bool ReportDiagnostic(const char* format, ...) {
    DiagnosticHook hook = g_diagnosticHook;
    if (!hook) return false;
    char text[1024];
    va_list args;
    va_start(args, format);
    // A longer message is cut to 1023 characters and a terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return hook(text);
}
