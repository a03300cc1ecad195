// 3270 host records per second: full-screen Erase/Write records with 50 fields, as a host paints a form,
// straight into the interpreter and through the telnet client; and a host's everyday stream of forms of 20
// to 50 fields and about 700 bytes each.
#include "../fuzz/fuzz_station.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// Erase/Write with 50 fields of 38 positions each (the last one runs to the end of the screen): an SBA, an
// SF that alternates protected labels and unprotected input fields, and text up to the next field.
std::string FullScreenRecord() {
    std::string r = "\xF5\xC3";
    for (int field = 0; field < 50; ++field) {
        int at = field * 38;
        r += '\x11';
        r += static_cast<char>(g_addrCodes[(at >> 6) & 0x3F]);
        r += static_cast<char>(g_addrCodes[at & 0x3F]);
        r += '\x1D';
        r += field % 2 ? '\x40' : '\x60';
        if (field == 1) r += '\x13';
        for (int i = 0; i < 37; ++i)
            r += static_cast<char>(0xC1 + (field + i) % 9);
    }
    return r;
}

void AppendAddress(std::string& r, int at) {
    r += static_cast<char>(g_addrCodes[(at >> 6) & 0x3F]);
    r += static_cast<char>(g_addrCodes[at & 0x3F]);
}

// A form as hosts send them: Erase/Write with reset-modified and keyboard restore, then `fields` fields
// spread over the screen, protected labels with text and input fields mostly empty or holding a short value,
// the odd highlighted field and the cursor put in the first input field; about 700 bytes in all.
std::string FormRecord(int fields, std::mt19937& rng) {
    std::string r = "\xF5\xC3";
    const int spacing = 1920 / fields;
    const int textPerField = (698 - 5 * fields) / fields;
    for (int field = 0; field < fields; ++field) {
        int at = field * spacing;
        bool input = field % 2 == 1;
        r += '\x11';
        AppendAddress(r, at);
        if (field % 7 == 3) {
            r += "\x29\x02\xC0";
            r += input ? '\xC0' : '\x60';
            r += "\x41\xF4";
        } else {
            r += '\x1D';
            r += input ? (field % 4 == 1 ? '\x50' : '\x40') : '\xE0';
        }
        if (field == 1) r += '\x13';
        // Labels carry most of the text; input fields hold a short value or nothing.
        int text = (input ? textPerField / 2 : textPerField * 3 / 2) + static_cast<int>(rng() % 5) - 2;
        if (text > spacing - 1) text = spacing - 1;
        if (text < 0) text = 0;
        for (int i = 0; i < text; ++i) {
            static const char letters[] = "\xC1\xC2\xC3\xC4\xC5\xD1\xD2\xD3\xE2\xE3\xF0\xF1\xF5\x40\x4B\x7A";
            r += letters[rng() % (sizeof letters - 1)];
        }
    }
    return r;
}

void BM_EraseWriteIntoInterpreter(benchmark::State& state) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::ResetStation(conn, TT_IBM3270, TT_IBM3270);
    std::string record = FullScreenRecord();
    struct_host_record& host = conn->hostRecord;
    for (auto _ : state) {
        host.data[0] = static_cast<char>(RECORD_MARK_IBM);
        std::memcpy(host.data + 1, record.data(), record.size());
        host.length = static_cast<short>(record.size() + 1);
        host.bytesLeft = host.length;
        IBM3270FromHost(conn->slot, &host);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(record.size()));
    state.counters["cursor"] = LoadIBMScreen(conn->slot)->cursor;
}
BENCHMARK(BM_EraseWriteIntoInterpreter);

void BM_EraseWriteThroughTelnet(benchmark::State& state) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::ResetStation(conn, TT_IBM3270, TT_IBM3270);
    std::string stream;
    const int records = 64;
    for (int i = 0; i < records; ++i)
        stream += FullScreenRecord() + "\xFF\xEF";
    for (auto _ : state) {
        fuzzstation::FeedHostBytes(conn, reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
                                   peer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_EraseWriteThroughTelnet);

// The session view's road: records on a socket, taken one per ReceiveScreen step with a zero time-out.
void BM_EraseWriteThroughReceiveScreen(benchmark::State& state) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::ResetStation(conn, TT_IBM3270, TT_IBM3270);
    std::string stream;
    const int records = 16;
    for (int i = 0; i < records; ++i)
        stream += FullScreenRecord() + "\xFF\xEF";
    int64_t delivered = 0;
    for (auto _ : state) {
        if (::send(peer, stream.data(), stream.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(stream.size())) {
            state.SkipWithError("socket pair refused the records");
            break;
        }
        int consumed = 0;
        while (ReceiveScreen(conn, 0, &consumed) == RD_OK)
            ++delivered;
        fuzzstation::DrainPeer(peer);
    }
    state.SetItemsProcessed(delivered);
    state.counters["per_pass"] = static_cast<double>(delivered) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EraseWriteThroughReceiveScreen);

// The everyday case: a stream of forms of 20 to 50 fields, each ended by IAC EOR, in reads of 2048 bytes.
void BM_FormsThroughTelnet(benchmark::State& state) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::ResetStation(conn, TT_IBM3270, TT_IBM3270);
    std::mt19937 rng(13);
    std::string stream;
    const int records = 64;
    for (int i = 0; i < records; ++i)
        stream += FormRecord(20 + (i * 7) % 31, rng) + "\xFF\xEF";
    for (auto _ : state) {
        fuzzstation::FeedHostBytes(conn, reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
                                   peer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["bytes/record"] = static_cast<double>(stream.size()) / records;
}
BENCHMARK(BM_FormsThroughTelnet);

} // namespace

BENCHMARK_MAIN();
