// Keeps what the platform layer reports while a test runs. It stands for a log that takes every line, or,
// made with kLogFails, for one that takes none (off, refused, or failing to write).
#pragma once

#include "diagnostics.h"

#include <string>
#include <vector>

class CapturedDiagnostics {
  public:
    enum Log { kLogTakes, kLogFails };
    explicit CapturedDiagnostics(Log log = kLogTakes) {
        Texts().clear();
        LogTakes() = log == kLogTakes;
        SetDiagnosticHook([](const char* text) {
            Texts().push_back(text);
            return LogTakes();
        });
    }
    ~CapturedDiagnostics() { SetDiagnosticHook(nullptr); }
    CapturedDiagnostics(const CapturedDiagnostics&) = delete;
    CapturedDiagnostics& operator=(const CapturedDiagnostics&) = delete;
    bool Holds(const std::string& part) const { return Count(part) > 0; }
    int Count(const std::string& part) const {
        int n = 0;
        for (const std::string& text : Texts())
            if (text.find(part) != std::string::npos) ++n;
        return n;
    }

  private:
    static std::vector<std::string>& Texts() {
        static std::vector<std::string> texts;
        return texts;
    }
    static bool& LogTakes() {
        static bool takes = true;
        return takes;
    }
};
