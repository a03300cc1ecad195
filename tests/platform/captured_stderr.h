// Keeps what the process writes to standard error while an object of this class lives (through a pipe, so
// that a limit on file sizes does not reach it).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

class CapturedStandardError {
  public:
    CapturedStandardError() {
        std::fflush(stderr);
        if (::pipe2(m_pipe, O_CLOEXEC) != 0 || (m_saved = ::dup(STDERR_FILENO)) < 0 ||
            ::dup2(m_pipe[1], STDERR_FILENO) < 0)
            ADD_FAILURE() << "standard error is not captured";
        // The test writes little; a full pipe would stop it, so it may not wait.
        ::fcntl(m_pipe[1], F_SETFL, O_NONBLOCK);
    }
    ~CapturedStandardError() { Text(); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;
    // What was written so far; standard error is the test's own again from here on.
    const std::string& Text() {
        if (m_saved < 0) return m_text;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
        ::close(m_pipe[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_pipe[0], buffer, sizeof buffer)) > 0)
            m_text.append(buffer, static_cast<size_t>(n));
        ::close(m_pipe[0]);
        return m_text;
    }

  private:
    int m_pipe[2] = {-1, -1};
    int m_saved = -1;
    std::string m_text;
};
