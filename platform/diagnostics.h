// Diagnostics from the platform layer go to the program's diagnostic log, which lives above this layer:
// the log writer installs itself here. Without it the messages are dropped.
#pragma once

// True when the text is in the log file: a log that is off, refused or failing to write did not take it.
typedef bool (*DiagnosticHook)(const char* text);

void SetDiagnosticHook(DiagnosticHook hook);
// True when the message is in the log file (the hook said so).
bool ReportDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
