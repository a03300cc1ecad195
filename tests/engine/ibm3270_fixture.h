// A 3270 station on a socket pair: host records go in, the screen and the bytes the station sent come out.
#pragma once

#include "engine_fixture.h"

#include <string>

namespace ibm3270test {

// Text in EBCDIC through the built-in table.
inline std::string E(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        out += static_cast<char>(g_builtinAsc2Ebc[c]);
    return out;
}

// A buffer address in 12-bit code.
inline std::string A(int address) {
    return std::string{static_cast<char>(g_addrCodes[(address >> 6) & 0x3F]),
                       static_cast<char>(g_addrCodes[address & 0x3F])};
}

inline std::string SBA(int address) {
    return "\x11" + A(address);
}

inline std::string SF(int attribute) {
    return std::string{'\x1D', static_cast<char>(attribute)};
}

const std::string EOR_BYTES = "\xFF\xEF";

class Ibm3270Test : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_conn = LiveSlot(TT_IBM3270, TT_IBM3270, &m_host);
    }

    struct_screen_buf* Page() { return LoadIBMScreen(m_conn->slot); }
    struct_ibm_state& State() { return Page()->ibm; }
    std::string Screen() { return std::string(Page()->screen, 1920); }
    BYTE Cell(int position) { return static_cast<BYTE>(Page()->screen[position]); }
    int Cursor() { return Page()->cursor; }
    std::string Sent() { return Drain(m_host); }

    // One record as the telnet client hands it over: a marker, then the bytes.
    void Record(const std::string& bytes, BYTE marker = RECORD_MARK_IBM) {
        struct_host_record& r = m_conn->hostRecord;
        enginetest::FillMarkedRecord(r, bytes, marker);
        if (::testing::Test::HasFatalFailure()) return;
        IBM3270FromHost(m_conn->slot, &r);
        EXPECT_EQ(r.bytesLeft, 0);
    }

    // A record as a host sends it (255 doubled, IAC EOR), through the telnet client in reads of 2048 bytes.
    void HostRecord(const std::string& bytes) {
        std::string wire;
        for (char c : bytes) {
            wire += c;
            if (static_cast<BYTE>(c) == 0xFF) wire += c;
        }
        wire += EOR_BYTES;
        size_t pos = 0;
        while (pos < wire.size() || m_conn->leftover > 0) {
            if (m_conn->leftover > 0) {
                ProcessFromHost(m_conn, m_conn->rxBuf, m_conn->leftover, &m_conn->leftover);
                continue;
            }
            size_t n = std::min<size_t>(wire.size() - pos, RX_BUF_SIZE);
            std::memcpy(m_conn->rxBuf, wire.data() + pos, n);
            pos += n;
            ProcessFromHost(m_conn, m_conn->rxBuf, static_cast<int>(n), &m_conn->leftover);
        }
    }

    // Types text at the cursor as the keyboard would.
    void Type(const std::string& text) {
        for (unsigned char c : text)
            ibm_enter_char(m_conn, c);
    }

    struct_conn* m_conn = nullptr;
    int m_host = -1;
};

} // namespace ibm3270test
