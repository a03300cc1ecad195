// Keeps what the platform layer reports while a test runs.
#pragma once

#include "diagnostics.h"

#include <string>
#include <vector>

class CapturedDiagnostics {
  public:
    CapturedDiagnostics() {
        Texts().clear();
        SetDiagnosticHook([](const char* text) { Texts().push_back(text); });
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
};
