// Diagnostics from the platform layer go to the program's diagnostic log, which lives above this layer:
// the log writer installs itself here. Without it the messages are dropped.
#pragma once

typedef void (*DiagnosticHook)(const char* text);

void SetDiagnosticHook(DiagnosticHook hook);
// True when a hook took the message.
bool ReportDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
