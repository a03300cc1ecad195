// A started engine with a temporary log, and slots wired to a local socket pair so tests can play the host
// and read exactly what the engine sent.
#pragma once

#include "engine.h"
#include "private_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace enginetest {

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s += static_cast<char>(v);
    return s;
}

// Fills a record as the telnet client hands one to an IBM interpreter: a marker, then the bytes.
inline void FillMarkedRecord(struct_host_record& r, const std::string& bytes, BYTE marker) {
    ASSERT_LT(bytes.size(), sizeof r.data);
    r.data[0] = static_cast<char>(marker);
    std::memcpy(r.data + 1, bytes.data(), bytes.size());
    r.length = static_cast<short>(bytes.size() + 1);
    r.bytesLeft = r.length;
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Under the temporary folder the process was given, which goes with it whatever happens to the test.
        const char* tmp = std::getenv("TMPDIR");
        std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvauth-engine-XXXXXX";
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        m_dir = dir;
        setenv("QVAUTH_REGISTRY_FILE", (m_dir + "/registry").c_str(), 1);
        std::snprintf(g_logPath, sizeof g_logPath, "%s/Tov.Log", m_dir.c_str());
        g_logReopen = 1;
        g_debugLevel = 1;
        g_guiMode = 0;
        g_screenRows = 24;
        ASSERT_EQ(InitHostEngine(nullptr), 1);
    }

    void TearDown() override {
        for (int fd : m_peers)
            ::close(fd);
        ShutdownHostEngine();
        if (g_logFile) std::fclose(g_logFile);
        g_logFile = nullptr;
        g_logReopen = 1;
        g_logMaxSize = 4000000;
        testsupport::RemoveTree(m_dir);
        if (::access(m_dir.c_str(), F_OK) == 0) ADD_FAILURE() << "cannot remove " << m_dir;
    }

    // Takes a slot as StartNewConnection would, without TCP: the engine's end of a socket pair becomes the
    // connection's socket; the other end is returned through hostOut.
    struct_conn* LiveSlot(int emulation, int termType, int* hostOut, int socketType = SOCK_STREAM,
                          const char* station = "STN01", const char* identity = "") {
        int slot = 0;
        EXPECT_EQ(GetConnSlot(&slot), 0);
        struct_conn* conn = &g_connTable[slot];
        conn->traceLevel = g_debugLevel;
        SetScreenSize(conn, 80, 24);
        std::snprintf(conn->identity, sizeof conn->identity, "%s", identity);
        conn->appendStation = 1;
        SetStationName(slot, station);
        VLInitConnection(slot, emulation);
        StationFor(slot)->termType = static_cast<BYTE>(termType);
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, socketType, 0, fds), 0);
        conn->sock = fds[0];
        conn->connected = 1;
        FD_ZERO(&conn->readSet);
        FD_SET(conn->sock, &conn->readSet);
        FD_ZERO(&conn->exceptSet);
        FD_SET(conn->sock, &conn->exceptSet);
        SetConnScreenPointers(conn);
        m_peers.push_back(fds[1]);
        *hostOut = fds[1];
        return conn;
    }

    // Everything the engine has sent so far (non-blocking drain).
    static std::string Drain(int fd) {
        std::string out;
        char buf[8192];
        for (;;) {
            struct pollfd p = {fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

    // The separate sends seen on a SOCK_SEQPACKET pair, one entry per send.
    static std::vector<std::string> Packets(int fd) {
        std::vector<std::string> out;
        char buf[8192];
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            out.emplace_back(buf, static_cast<size_t>(n));
        }
        return out;
    }

    static void HostSends(int fd, const std::string& bytes) {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }

    std::string ReadLog() {
        if (g_logFile) std::fflush(g_logFile);
        FILE* f = std::fopen(g_logPath, "r");
        if (!f) return "";
        std::string s;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
        return s;
    }

    std::string m_dir;
    std::vector<int> m_peers;
};

// Records as the interpreters received them, read back from a per-connection trace file.
class RecordTrace {
  public:
    explicit RecordTrace(struct_conn* conn) : m_conn(conn) {
        m_file = std::tmpfile();
        conn->sessionTrace = m_file;
        conn->sessionTraceOn = 1;
    }
    ~RecordTrace() {
        m_conn->sessionTraceOn = 0;
        m_conn->sessionTrace = nullptr;
        if (m_file) std::fclose(m_file);
    }
    // The data of every "[VLToEm]" dump so far.
    std::vector<std::string> Records() {
        std::vector<std::string> out;
        std::fflush(m_file);
        std::rewind(m_file);
        char line[512];
        bool inRecord = false;
        while (std::fgets(line, sizeof line, m_file)) {
            if (std::strncmp(line, "[VLToEm]", 8) == 0) {
                out.emplace_back();
                inRecord = true;
            } else if (std::strncmp(line, "[", 1) == 0) {
                inRecord = false;
            } else if (inRecord && line[0] == ' ') {
                for (const char* p = line; p[0] == ' ' && p[1] != '|'; p += 3)
                    out.back() += static_cast<char>(std::strtol(std::string(p + 1, 2).c_str(), nullptr, 16));
            }
        }
        std::fseek(m_file, 0, SEEK_END);
        return out;
    }

  private:
    struct_conn* m_conn;
    FILE* m_file = nullptr;
};

} // namespace enginetest
