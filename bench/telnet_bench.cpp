// Host bytes per second through the telnet client: a negotiation as hosts send it, then records of 2 to 4 KB
// with the odd doubled 255, fed in reads of 2048 bytes the way the poll does.
#include "../fuzz/fuzz_station.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

std::string HostStream(int records) {
    const unsigned char negotiation[] = {255, 253, 24, 255, 250, 24, 1,   255, 240, 255, 253, 25,
                                         255, 251, 25, 255, 253, 0,  255, 251, 0,   255, 253, 124};
    std::string s(reinterpret_cast<const char*>(negotiation), sizeof negotiation);
    std::mt19937 rng(7);
    for (int r = 0; r < records; ++r) {
        int length = 2048 + static_cast<int>(rng() % 2049);
        for (int i = 0; i < length; ++i) {
            unsigned char c = static_cast<unsigned char>(0x40 + rng() % 0xBF);
            s += static_cast<char>(c);
            if (c == 255) s += static_cast<char>(c);
        }
        s += "\xff\xef";
    }
    return s;
}

void BM_TelnetFraming(benchmark::State& state) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    std::string stream = HostStream(256);
    for (auto _ : state) {
        // No terminal type yet: records are framed and handed on, but no interpreter runs.
        fuzzstation::ResetStation(conn, TT_ANY, TT_NONE);
        fuzzstation::FeedHostBytes(conn, reinterpret_cast<const uint8_t*>(stream.data()), stream.size(),
                                   peer);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_TelnetFraming)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
