// Full-screen 5250 Write To Display records per second through IBM5250FromHost: a record header, Clear Unit,
// then every row of text with 30 input fields (format words, attributes, lengths and their data) and a Read
// MDT Fields, as a host paints an entry screen.
#include "../fuzz/fuzz_station.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string FullScreenRecord() {
    std::string r = {0x00, 0x00, 0x12, static_cast<char>(0xA0), 0x00, 0x00, 0x04, 0x00, 0x00, 0x03};
    r += {0x04, 0x40, 0x04, 0x11, 0x00, 0x18};
    for (int row = 1; row <= 24; ++row) {
        r += {0x11, static_cast<char>(row), 0x01};
        for (int col = 1; col <= 80; ++col)
            r += static_cast<char>(0xC1 + (row + col) % 9);
    }
    // Two fields of 20 positions on each of rows 4 to 18.
    for (int row = 4; row <= 18; ++row) {
        for (int col : {12, 50}) {
            r += {0x11, static_cast<char>(row), static_cast<char>(col)};
            r += {0x1D, 0x40, static_cast<char>(col == 12 ? 0x00 : 0x06), 0x24, 0x00, 0x14};
            for (int i = 0; i < 20; ++i)
                r += static_cast<char>(0xF0 + i % 10);
        }
    }
    r += {0x13, 0x04, 0x0D, 0x04, 0x52, 0x00, 0x00};
    return r;
}

void BM_Ibm5250FullScreenWrite(benchmark::State& state) {
    int peer;
    struct_conn* conn = fuzzstation::LiveStation(&peer);
    fuzzstation::ResetStation(conn, TT_IBM5250, TT_IBM5250);
    std::string bytes = FullScreenRecord();
    static struct_host_record record;
    for (auto _ : state) {
        record.data[0] = RECORD_MARK_IBM;
        bytes.copy(record.data + 1, bytes.size());
        record.length = static_cast<short>(bytes.size() + 1);
        record.bytesLeft = record.length;
        IBM5250FromHost(conn->slot, &record);
        benchmark::ClobberMemory();
    }
    struct_screen_buf* screen = LoadIBMScreen(conn->slot);
    if (!screen || ibm_find_next_input_field(conn, screen, 0) != 3 * 80 + 11)
        state.SkipWithError("no fields");
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
    state.counters["record_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_Ibm5250FullScreenWrite);

} // namespace

BENCHMARK_MAIN();
