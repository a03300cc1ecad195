// Host records that ask for more replies than one receive step may send: the replies go out a share per
// step, in order and every one of them, so a host that reads slowly holds no step for long; a host that
// stops reading still ends the session once a send has waited its 8 seconds.
#include "engine_fixture.h"

#include "test_host.h"

#include <atomic>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {
using namespace testhost;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Clock = std::chrono::steady_clock;

// Wide margins over the share of a step (64 KB or 200 ms of replies) and over the send's 8 seconds.
constexpr long long kStepBoundMs = 2500;
constexpr long long kStoppedStepBoundMs = WSA_SEND_TIMEOUT_MS + 4000;

long long MillisSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

bool SessionEnded(int rc) {
    return rc == RD_CLOSED || rc == RD_ERROR || rc > 10000;
}

// Three EBCDIC characters that tell the k-th reply from every other one.
std::string Tag(int k) {
    return {static_cast<char>(0xC1 + k % 9), static_cast<char>(0xF0 + (k / 9) % 10),
            static_cast<char>(0xF0 + (k / 90) % 10)};
}
const std::string kEndTag = "\xC5\xD5\xC4"; // END

// A host's records that ask for one reply each time they have put a tag at the top left of the screen, and
// how those replies look: their size and where the tag stands in them.
struct Flood {
    const char* family;
    const char* terminalType;
    std::vector<std::string> records;
    int replies;
    size_t replySize;
    size_t tagAt;
};

// 5250: one record of Write To Display and Read Screen pairs (cut in pieces when long), then one more pair.
Flood Flood5250(int pairs) {
    auto pair = [](const std::string& tag) { return "\x04\x11\x00\x00\x11\x01\x01"s + tag + "\x04\x62"; };
    std::string record = {0x00, 0x00, 0x12, static_cast<char>(0xA0), 0x00, 0x00, 0x04, 0x00, 0x00, 0x03};
    for (int k = 0; k < pairs; ++k)
        record += pair(Tag(k));
    return {"5250", "IBM-3179-2", {record, pair(kEndTag)}, pairs + 1, 10 + 1920, 10};
}

// 3270: one Write Structured Field record of Outbound 3270DS fields, a Write and a Read Buffer each time
// (cut in pieces when long), then an Erase/Write and a Read Buffer record.
Flood Flood3270(int pairs) {
    std::string record = "\xF3";
    for (int k = 0; k < pairs; ++k) {
        record += "\x00\x0C\x40\x00\xF1\xC3\x11\x40\x40"s + Tag(k);
        record += "\x00\x05\x40\x00\xF2"s;
    }
    return {"3270", "IBM-3278-2", {record, "\xF5\xC3\x11\x40\x40" + kEndTag, "\xF2"}, pairs + 1, 3 + 1920, 3};
}

// T27: records that clear the page, write the tag, put the cursor home and ask for a transmit (the whole
// page); DC1 keeps the station receiving.
Flood FloodT27(int records) {
    auto record = [](const std::string& tag) { return "\x0C"s + tag + "\x27\x7F\x40\x40\x27\x4D\x11"; };
    Flood flood{"T27", "UNISYS-TD830", {}, records + 1, 1920, 0};
    for (int k = 0; k < records; ++k)
        flood.records.push_back(record(Tag(k)));
    flood.records.push_back(record(kEndTag));
    return flood;
}

void ExpectRepliesInOrder(const Flood& flood, const std::vector<testhost::Bytes>& replies) {
    ASSERT_EQ(replies.size(), static_cast<size_t>(flood.replies)) << flood.family;
    for (int k = 0; k < flood.replies; ++k) {
        const testhost::Bytes& reply = replies[static_cast<size_t>(k)];
        std::string tag = k + 1 == flood.replies ? kEndTag : Tag(k);
        ASSERT_EQ(reply.size(), flood.replySize) << flood.family << " reply " << k;
        ASSERT_EQ(std::string(reply.begin() + static_cast<std::ptrdiff_t>(flood.tagAt),
                              reply.begin() + static_cast<std::ptrdiff_t>(flood.tagAt + 3)),
                  tag)
            << flood.family << " reply " << k << " answers another write";
    }
}

class StepReplies : public enginetest::EngineTest {
  protected:
    // A host on a slow line (a 4 KB window, 1460-byte segments) that negotiates the flood's terminal type,
    // then does what `slow` says and sends the records.
    std::unique_ptr<TestHost> Host(const Flood& flood, const std::function<void(TestHost&)>& slow) {
        HostOptions options;
        options.deadline = 120s;
        options.receiveBuffer = 4096;
        options.maxSegment = 1460;
        auto host = std::make_unique<TestHost>(options);
        NegotiationOptions negotiation;
        negotiation.terminalTypes = {flood.terminalType};
        host->negotiate(negotiation);
        slow(*host);
        for (const std::string& record : flood.records)
            host->sendRecord(testhost::Bytes(record.begin(), record.end()));
        host->start();
        return host;
    }

    struct_conn* Connect(TestHost& host) {
        struct_conn* conn = nullptr;
        EXPECT_EQ(StartNewConnection(nullptr, "127.0.0.1", TT_ANY, "S%d", host.port(), &conn, 0, 0, ""), 0)
            << host.scriptError();
        return conn;
    }
};

class SlowReader : public StepReplies, public ::testing::WithParamInterface<Flood> {};

// The host takes the replies at 200 KB/s through a small window: every step ends within its bound, and the
// host gets every reply, each answering its own write, and the reply to the next record last.
TEST_P(SlowReader, EveryStepEndsSoonAndEveryReplyArrivesInOrder) {
    const Flood& flood = GetParam();
    auto host = Host(flood, [](TestHost& h) { h.readSlowly(200000); });
    struct_conn* conn = Connect(*host);
    ASSERT_NE(conn, nullptr);
    auto start = Clock::now();
    long long longest = 0;
    while (host->records().size() < static_cast<size_t>(flood.replies) && MillisSince(start) < 60000) {
        auto stepStart = Clock::now();
        int consumed = 0;
        int rc = ReceiveScreen(conn, 0, &consumed);
        longest = std::max(longest, MillisSince(stepStart));
        ASSERT_FALSE(SessionEnded(rc)) << rc;
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_LT(longest, kStepBoundMs) << "the longest receive step, in ms";
    ExpectRepliesInOrder(flood, host->records());
    CleanupConn(conn, 0, 0);
}

INSTANTIATE_TEST_SUITE_P(Families, SlowReader,
                         ::testing::Values(Flood5250(800), Flood3270(800), FloodT27(800)),
                         [](const auto& info) { return std::string("Family") + info.param.family; });

class StoppedReader : public StepReplies, public ::testing::WithParamInterface<Flood> {};

// The host reads nothing once negotiated: the session ends as on a broken connection, once a send has
// waited its 8 seconds, and no step waits much longer than that one send.
TEST_P(StoppedReader, SessionEndsAfterTheSendsEightSeconds) {
    const Flood& flood = GetParam();
    auto host = Host(flood, [](TestHost& h) { h.stopReading(); });
    struct_conn* conn = Connect(*host);
    ASSERT_NE(conn, nullptr);
    auto start = Clock::now();
    int rc = RD_TIMEOUT;
    while (!SessionEnded(rc) && MillisSince(start) < 40000) {
        auto stepStart = Clock::now();
        int consumed = 0;
        rc = ReceiveScreen(conn, 0, &consumed);
        ASSERT_LT(MillisSince(stepStart), kStoppedStepBoundMs) << "one receive step";
        std::this_thread::sleep_for(5ms);
    }
    long long took = MillisSince(start);
    EXPECT_TRUE(SessionEnded(rc)) << "result " << rc;
    EXPECT_GE(took, WSA_SEND_TIMEOUT_MS - 1000) << "ended before a send had waited its time";
    EXPECT_LT(took, WSA_SEND_TIMEOUT_MS + 15000);
    CleanupConn(conn, 0, 0);
}

// Floods far larger than the buffers between engine and host can hold.
INSTANTIATE_TEST_SUITE_P(Families, StoppedReader,
                         ::testing::Values(Flood5250(600), Flood3270(400), FloodT27(3000)),
                         [](const auto& info) { return std::string("Family") + info.param.family; });

// The tag the top left of the screen shows: the k of Tag(k), so how many writes have been done; -1 for none.
int TagOnScreen(const struct_conn* conn) {
    const char* cells = LoadIBMScreen(conn->slot)->screen;
    if (cells[0] < 'A' || cells[0] > 'I' || cells[1] < '0' || cells[1] > '9' || cells[2] < '0' ||
        cells[2] > '9')
        return -1;
    return (cells[0] - 'A') + 9 * (cells[1] - '0') + 90 * (cells[2] - '0');
}

class VerySlowReader : public StepReplies {};

// The host takes 10 KB a second through small windows at both ends, so a step's 64 KB of replies would take
// it seconds: time, not bytes, ends each step, after a few replies, and the rest come in later steps, every
// one in order. The bound is on the count of replies, so a loaded machine only makes the steps smaller.
TEST_F(VerySlowReader, TimeEndsEachStepLongBeforeItsBytes) {
    const int pairs = 45;
    const Flood flood = Flood5250(pairs);
    auto host = Host(flood, [](TestHost& h) { h.readSlowly(10000); });
    struct_conn* conn = Connect(*host);
    ASSERT_NE(conn, nullptr);
    // The engine's own send buffer as small as the host's window: what a step sends must pass the line.
    const int sendBuffer = 4096;
    ASSERT_EQ(::setsockopt(conn->sock, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer), 0);
    // The replies that reach a step's byte share, one more than fits below it.
    const int byteShare = REPLY_BYTES_PER_STEP_MAX / static_cast<int>(flood.replySize + 2) + 1;
    ASSERT_GT(pairs, byteShare + 5) << "a flood one step could answer within its bytes";
    auto start = Clock::now();
    int done = -1;
    int stepsWithReplies = 0;
    while (host->records().size() < static_cast<size_t>(flood.replies) && MillisSince(start) < 90000) {
        int consumed = 0;
        int rc = ReceiveScreen(conn, 0, &consumed);
        ASSERT_FALSE(SessionEnded(rc)) << rc;
        int now = TagOnScreen(conn);
        if (now > done) {
            ++stepsWithReplies;
            EXPECT_LT(now - done, byteShare) << "replies of one step, up to write " << now;
            done = now;
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GT(stepsWithReplies, 2) << "the record went on over later steps";
    ExpectRepliesInOrder(flood, host->records());
    CleanupConn(conn, 0, 0);
}

// The replies the engine sent, as records (IAC EOR removed, IAC IAC undoubled), and the other bytes.
struct Wire {
    std::vector<testhost::Bytes> records;
    size_t bytes = 0;
    testhost::Bytes partial;
    bool iac = false;
    void Add(const std::string& data) {
        bytes += data.size();
        for (char ch : data) {
            auto b = static_cast<std::uint8_t>(ch);
            if (iac) {
                iac = false;
                if (b == 0xEF) {
                    records.push_back(std::move(partial));
                    partial.clear();
                } else if (b == 0xFF) {
                    partial.push_back(b);
                }
            } else if (b == 0xFF) {
                iac = true;
            } else {
                partial.push_back(b);
            }
        }
    }
};

class StepShare : public enginetest::EngineTest, public ::testing::WithParamInterface<Flood> {};

// On a socket that takes everything at once, a step still sends no more than its share, and the record
// goes on at the next step where the last one stopped, until every reply is out and the next record's last.
TEST_P(StepShare, EachStepSendsItsShareAndTheRecordGoesOnWhereItStopped) {
    const Flood& flood = GetParam();
    int host = -1;
    int type = std::string(flood.family) == "5250" ? TT_IBM5250 : TT_IBM3270;
    struct_conn* conn = LiveSlot(type, type, &host);
    std::string stream;
    for (const std::string& record : flood.records) {
        for (char c : record) {
            stream += c;
            if (static_cast<BYTE>(c) == 0xFF) stream += c;
        }
        stream += "\xFF\xEF";
    }
    HostSends(host, stream);
    // The most one step can send: its share, and the one reply that reached it.
    const size_t mostPerStep = REPLY_BYTES_PER_STEP_MAX + flood.replySize + 2;
    Wire wire;
    int steps = 0;
    int pendingSteps = 0;
    while (wire.records.size() < static_cast<size_t>(flood.replies) && steps < 1000) {
        int consumed = 0;
        int rc = ReceiveScreen(conn, 0, &consumed);
        ++steps;
        size_t before = wire.bytes;
        wire.Add(Drain(host));
        EXPECT_LE(wire.bytes - before, mostPerStep) << "step " << steps;
        if (conn->hostRecord.bytesLeft) {
            ++pendingSteps;
            EXPECT_EQ(rc, RD_TIMEOUT) << "a record not yet applied in full is no finished step";
        }
        ASSERT_FALSE(SessionEnded(rc)) << rc;
    }
    EXPECT_GT(pendingSteps, 0) << "the record was taken up again at a later step";
    ExpectRepliesInOrder(flood, wire.records);
    EXPECT_EQ(std::string(LoadIBMScreen(conn->slot)->screen, 3), "END");
}

// Both records are long enough to arrive in pieces.
INSTANTIATE_TEST_SUITE_P(Families, StepShare, ::testing::Values(Flood5250(700), Flood3270(500)),
                         [](const auto& info) { return std::string("Family") + info.param.family; });

class TelnetReplyShare : public enginetest::EngineTest {};

// The telnet client's own replies count against a step's share as the interpreters' do: a host that asks
// for the station's identity over and over gets its answers a share per step, each step stopping at the
// question whose answer spent it (not at the end of what it had read), and every answer in the end, once.
TEST_F(TelnetReplyShare, EachStepAnswersUpToItsShareAndTheNextStepGoesOn) {
    const std::string station(31, 'S');
    const std::string identity(39, 'I');
    int host = -1;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host, SOCK_STREAM, station.c_str(), identity.c_str());
    const std::string will = "\xFF\xFB\x7C";
    const std::string answer = "\xFF\xFA\x7C"s + '\0' + "STN=" + station + "&" + identity + "\xFF\xF0";
    const int questions = 2000; // nearly three shares of answers
    std::string stream;
    for (int i = 0; i < questions; ++i)
        stream += "\xFF\xFD\x7C"; // DO STATION-IDENTITY
    HostSends(host, stream);
    // The host reads all the while, so no answer waits for room: a step ends by its share alone.
    std::atomic<bool> stepping{true};
    std::string sent;
    std::thread reader([&] {
        char buffer[65536];
        for (;;) {
            struct pollfd p = {host, POLLIN, 0};
            const bool more = ::poll(&p, 1, stepping ? 10 : 0) > 0;
            if (!more && !stepping) return;
            const ssize_t n = more ? ::recv(host, buffer, sizeof buffer, MSG_DONTWAIT) : 0;
            if (n > 0) sent.append(buffer, static_cast<size_t>(n));
        }
    });
    // A question whose answer reaches the share is the last one of its step.
    const int mostPerStep = REPLY_BYTES_PER_STEP_MAX / static_cast<int>(answer.size()) + 1;
    size_t taken = 0;
    int steps = 0;
    while (taken < stream.size() && steps < 100) {
        int consumed = 0;
        const int rc = ReceiveScreen(conn, 0, &consumed);
        ++steps;
        EXPECT_LE(consumed / 3, mostPerStep) << "questions answered in step " << steps;
        taken += static_cast<size_t>(consumed);
        if (SessionEnded(rc)) {
            ADD_FAILURE() << "the session ended: " << rc;
            break;
        }
    }
    stepping = false;
    reader.join();
    EXPECT_GT(steps, 2) << "the answers went on over later steps";
    EXPECT_EQ(taken, stream.size());
    ASSERT_EQ(sent.size(), will.size() + static_cast<size_t>(questions) * answer.size());
    ASSERT_EQ(sent.compare(0, will.size(), will), 0);
    for (size_t at = will.size(); at < sent.size(); at += answer.size())
        ASSERT_EQ(sent.compare(at, answer.size(), answer), 0)
            << "answer " << (at - will.size()) / answer.size();
}

} // namespace
