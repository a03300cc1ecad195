// 3270 host records per second: full-screen Erase/Write records with 50 fields, as a host paints a form,
// straight into the interpreter and through the telnet client.
#include "../fuzz/fuzz_station.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
