// A profile path in a fresh folder under the test's temporary folder (TMPDIR; one level down, so the first
// write makes a folder too); the folder goes when the object does.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class TempProfile {
  public:
    TempProfile() {
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvauth-ini-XXXXXX";
        if (!mkdtemp(dir.data())) ADD_FAILURE() << "no temporary folder in " << dir;
        m_dir = dir;
        m_path = m_dir + "/sub/profile.ini";
    }
    ~TempProfile() {
        if (std::system(("rm -rf '" + m_dir + "'").c_str()) != 0) ADD_FAILURE();
    }
    TempProfile(const TempProfile&) = delete;
    TempProfile& operator=(const TempProfile&) = delete;

    const std::string& Dir() const { return m_dir; }
    const std::string& Path() const { return m_path; }
    bool Exists() const { return ::access(m_path.c_str(), F_OK) == 0; }
    void Write(const std::string& text) const {
        ::mkdir((m_dir + "/sub").c_str(), 0700);
        std::ofstream out(m_path, std::ios::binary);
        out << text;
    }
    std::string Read() const {
        std::ifstream in(m_path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    std::string m_dir;
    std::string m_path;
};
