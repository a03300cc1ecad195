// A T27 station on one connection slot, with its socket replaced by one end of a socket pair so that tests
// read exactly the bytes the engine sends.
#pragma once

#include "engine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace t27test {

inline const std::string ESC = "\x1b", US = "\x1f", RS = "\x1e", GS = "\x1d", FS = "\x1c", ETX = "\x03";
inline const std::string EOR = "\xff\xef", GA = "\xff\xf9";

// ASCII text as the host sends it: every byte through Asc2Ebc.
inline std::string ebcdic(const std::string& ascii) {
    std::string out(ascii);
    for (char& c : out)
        c = static_cast<char>(Asc2Ebc[static_cast<BYTE>(c)]);
    return out;
}

inline std::string ascii(const std::string& ebcdicBytes) {
    std::string out(ebcdicBytes);
    for (char& c : out)
        c = static_cast<char>(Ebc2Asc[static_cast<BYTE>(c)]);
    return out;
}

class T27Station : public ::testing::Test {
  protected:
    void SetUp() override {
        InitHostEngine(nullptr);
        g_debugLevel = 0;
        ASSERT_EQ(GetConnSlot(&slot), 0);
        conn = &g_connTable[slot];
        conn->traceLevel = 0;
        ASSERT_EQ(SetScreenSize(conn, 80, 24), 1);
        ASSERT_EQ(VLInitConnection(slot, TT_TD830), 0);
        st = StationFor(slot);
        st->termType = TT_TD830;
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        conn->sock = fds[0];
        conn->connected = 1;
        SetConnScreenPointers(conn);
    }

    void TearDown() override {
        ShutdownHostEngine(); // closes the engine's end
        ::close(fds[1]);
        g_dontSendBackCande = 0;
    }

    int size() const { return conn->screenSize; }
    struct_screen_buf* page(int n) { return PageBuffer(slot, n); }
    struct_screen_buf* current() { return page(st->currentPage); }

    // One host record, given in ASCII, through the interpreter.
    short host(const std::string& text) {
        struct_host_record record{};
        std::string data = ebcdic(text);
        std::memcpy(record.data, data.data(), data.size());
        record.length = static_cast<short>(data.size());
        record.bytesLeft = record.length;
        return em_from_host(slot, &record);
    }

    // Cursor-address sequence for a position.
    static std::string at(int position) {
        return ESC + "\"" + static_cast<char>(32 + position % 80) + static_cast<char>(32 + position / 80);
    }

    void put(int n, int position, const std::string& text) {
        std::memcpy(page(n)->screen + position, text.data(), text.size());
    }
    void put(int position, const std::string& text) { put(st->currentPage, position, text); }
    std::string cells(int position, int count) { return std::string(current()->screen + position, count); }
    std::string row(int r) { return cells(r * 80, 80); }
    static std::string padded(const std::string& text, size_t width = 80) {
        return text + std::string(width - text.size(), ' ');
    }

    // Everything the engine has sent since the last call.
    std::string wire() {
        std::string out;
        char buf[8192];
        for (;;) {
            pollfd p{fds[1], POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            ssize_t n = ::recv(fds[1], buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

    int slot = 0;
    struct_conn* conn = nullptr;
    struct_station* st = nullptr;
    int fds[2] = {-1, -1};
};

} // namespace t27test
