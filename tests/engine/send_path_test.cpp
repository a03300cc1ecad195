/*
 * Checks how the engine puts records and telnet bytes on the socket: records go out in bounded
 * sends ending in IAC EOR, data bytes 0xFF are doubled while command sequences pass unchanged, a
 * send to a closed peer returns an error code, and traced records leave out their terminator. Each
 * test takes a live T27 slot from the fixture and reads what reached the host end.
 */
#include "engine_fixture.h"

namespace {
using enginetest::Bytes;
using enginetest::EngineTest;

constexpr int IAC = 255, EOR = 239;

class SendPath : public EngineTest {};

TEST_F(SendPath, RawRecordsGoOutInChunksEndedByEor) {
    // Each case gives a record length and the send sizes expected: data goes in 2000-byte pieces,
    // and IAC EOR joins the last piece only while that piece plus 2 stays under 2000, so 1997
    // gives one 1999-byte send but 1998 gives 1998 then 2.
    struct Case {
        int length;
        std::vector<size_t> sends;
    } cases[] = {
        {4500, {2000, 2000, 502}}, {2000, {2000, 2}}, {1998, {1998, 2}}, {1997, {1999}}, {0, {2}}, {4, {6}},
    };
    for (const Case& c : cases) {
        int host;
        // A packet socket keeps each send a separate message, so Packets can count them.
        struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host, SOCK_SEQPACKET);
        std::string data(static_cast<size_t>(c.length), 'x');
        send_raw_eor(conn->slot, data.data(), c.length);
        auto packets = Packets(host);
        ASSERT_EQ(packets.size(), c.sends.size()) << c.length;
        std::string joined;
        for (size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].size(), c.sends[i]) << c.length << " send " << i;
            joined += packets[i];
        }
        EXPECT_EQ(joined, data + Bytes({IAC, EOR}));
        CleanupConn(conn, 1, 0);
    }
}

TEST_F(SendPath, DataBytes255AreDoubledCommandsAreNot) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    struct_host_record record{};
    record.stationNumber = static_cast<short>(conn->slot);
    std::string data = Bytes({0xC1, 0xFF, 0xEF, 0xFF});
    std::memcpy(record.data, data.data(), data.size());
    record.length = static_cast<short>(data.size());
    EXPECT_EQ(send_record_eor(&record), 0);
    // 0xEF alone is data and stays single, each 0xFF becomes IAC IAC, and the terminator follows.
    EXPECT_EQ(Drain(host), Bytes({0xC1, IAC, IAC, 0xEF, IAC, IAC, IAC, EOR}));

    send_raw_eor(conn->slot, "\xff", 1);
    EXPECT_EQ(Drain(host), Bytes({IAC, IAC, IAC, EOR}));
    send_raw_eor(conn->slot, "\xff\xff\xc1", 3);
    EXPECT_EQ(Drain(host), Bytes({IAC, IAC, IAC, IAC, 0xC1, IAC, EOR}));

    // A reply built with its own IAC EOR keeps it as the terminator.
    std::string reply = Bytes({0x7D, 0xFF, IAC, EOR});
    EXPECT_EQ(send_to_host(reply.data(), static_cast<int>(reply.size()), conn->slot), 0);
    EXPECT_EQ(Drain(host), Bytes({0x7D, IAC, IAC, IAC, EOR}));

    // Telnet commands go out as they are.
    EXPECT_EQ(send_socket(conn->slot, "\xff\xfb\x18", 3), 0);
    EXPECT_EQ(Drain(host), Bytes({IAC, 251, 24}));
}

TEST_F(SendPath, SendToAGonePeerReportsTheErrorWithoutSignal) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    ::close(host);
    m_peers.clear();
    int rc = send_string("HELLO", conn->slot);
    // A failed send returns 20000 plus the socket error, and reaching this line shows the closed
    // peer raised no fatal signal.
    EXPECT_GT(rc, 20000);
    EXPECT_EQ(rc, 20000 + WSAECONNRESET);
}

TEST_F(SendPath, RecordsSentAreTracedWithoutTheirEor) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    FILE* trace = std::tmpfile();
    conn->sessionTrace = trace;
    conn->sessionTraceOn = 1;
    struct_host_record record{};
    record.stationNumber = static_cast<short>(conn->slot);
    std::memcpy(record.data, "\xC8\xC9", 2);
    record.length = 2;
    send_record_eor(&record);
    std::rewind(trace);
    char text[256] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, trace);
    // Len counts only the two data bytes, and the bytes also show as text between the bars.
    EXPECT_EQ(std::string(text, n), "[em2vl]\nLen=2\nData=\n C8 C9 |HI|\n");
    conn->sessionTraceOn = 0;
    conn->sessionTrace = nullptr;
    std::fclose(trace);
}

} // namespace
