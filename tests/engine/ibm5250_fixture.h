// A 5250 station on a socket pair: host records go in, the screen, field words and the records the station
// sent come out.
#pragma once

#include "engine_fixture.h"
#include "ibm3270_fixture.h"

#include <string>
#include <vector>

namespace ibm5250test {

using ibm3270test::E; // text in EBCDIC through the built-in table

inline std::string B(std::initializer_list<int> values) {
    return enginetest::Bytes(values);
}

// Screen position of a 1-based row and column on the 24 x 80 screen.
constexpr int P(int row, int column) {
    return (row - 1) * 80 + column - 1;
}

inline std::string ESC(int command) {
    return B({0x04, command});
}
inline std::string WTD(int cc0 = 0x00, int cc1 = 0x18) {
    return B({0x04, 0x11, cc0, cc1});
}
inline std::string SBA(int row, int column) {
    return B({0x11, row, column});
}
inline std::string IC(int row, int column) {
    return B({0x13, row, column});
}
// Start of Field with the given format and control words, 5250 attribute and length.
inline std::string SF(const std::string& words, int attribute, int length) {
    return "\x1D" + words + B({attribute, length >> 8, length & 0xFF});
}
inline std::string FFW(int b1, int b2) {
    return B({b1, b2});
}
// The 10-byte record header of host records.
inline std::string HostHeader(int opcode = 0x03) {
    return B({0x00, 0x00, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, opcode});
}

// An inbound record as the station must build it: length, record type, header, flags, opcode, body.
inline std::string Rec(int flags, int opcode, const std::string& body) {
    size_t length = 10 + body.size();
    return B({static_cast<int>(length >> 8), static_cast<int>(length & 0xFF), 0x12, 0xA0, 0x00, 0x00, 0x04,
              flags >> 8, flags & 0xFF, opcode}) +
           body;
}

// Wire bytes split into records at IAC EOR, IAC IAC taken back to one 255.
inline std::vector<std::string> SplitRecords(const std::string& wire) {
    std::vector<std::string> out;
    std::string current;
    for (size_t i = 0; i < wire.size(); ++i) {
        BYTE c = static_cast<BYTE>(wire[i]);
        if (c == 0xFF && i + 1 < wire.size()) {
            BYTE next = static_cast<BYTE>(wire[++i]);
            if (next == 0xEF) {
                out.push_back(current);
                current.clear();
                continue;
            }
            current += static_cast<char>(next);
            continue;
        }
        current += static_cast<char>(c);
    }
    if (!current.empty()) out.push_back(current + "<unterminated>");
    return out;
}

class Ibm5250Test : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_conn = LiveSlot(TT_IBM5250, TT_IBM5250, &m_host);
    }

    struct_screen_buf* Page() { return LoadIBMScreen(m_conn->slot); }
    struct_ibm_state& State() { return Page()->ibm; }
    std::string Screen() { return std::string(Page()->screen, 1920); }
    std::string Text(int position, int n) { return std::string(Page()->screen + position, n); }
    BYTE Cell(int position) { return static_cast<BYTE>(Page()->screen[position]); }
    unsigned short Word(int position) { return static_cast<unsigned short>(Page()->ibmAttrs[position]); }
    int Cursor() { return Page()->cursor; }
    std::string Wire() { return Drain(m_host); }
    std::vector<std::string> Sent() { return SplitRecords(Drain(m_host)); }

    // One record as the telnet client hands it over: a marker, then the bytes.
    void Host(const std::string& bytes, BYTE marker = RECORD_MARK_IBM) {
        struct_host_record& r = m_conn->hostRecord;
        enginetest::FillMarkedRecord(r, bytes, marker);
        if (::testing::Test::HasFatalFailure()) return;
        IBM5250FromHost(m_conn->slot, &r);
        EXPECT_EQ(r.bytesLeft, 0);
    }

    void Type(const std::string& text) {
        for (char c : text) {
            m_conn->keyChangedScreen = 0;
            ibm_enter_char(m_conn, static_cast<BYTE>(c));
        }
    }
    void SetCursor(int position) { Page()->cursor = static_cast<short>(position); }
    void Put(int position, const std::string& text) {
        std::memcpy(Page()->screen + position, text.data(), text.size());
    }
    void MarkModified(int attr) { Page()->screen[attr] = static_cast<char>(Cell(attr) | IBM_ATTR_MODIFIED); }
    void Key(int key) { SendIBMKey(m_conn->slot, key); }

    struct_conn* m_conn = nullptr;
    int m_host = -1;
};

} // namespace ibm5250test
