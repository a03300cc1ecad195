// T27 throughput: full-page forms records through the interpreter, and keystrokes through typing.
#include "engine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

struct BenchStation {
    int slot = 0;
    struct_conn* conn = nullptr;
};

// The static is set up once, on the first call, and every benchmark then shares that slot, so
// screen state left by one benchmark carries into the next. GetConnSlot must come before the conn
// pointer is taken from g_connTable at that slot.
BenchStation& station() {
    static BenchStation s = [] {
        BenchStation b;
        InitHostEngine(nullptr);
        g_debugLevel = 0;
        GetConnSlot(&b.slot);
        b.conn = &g_connTable[b.slot];
        b.conn->traceLevel = 0;
        SetScreenSize(b.conn, 80, 24);
        VLInitConnection(b.slot, TT_TD830);
        StationFor(b.slot)->termType = TT_TD830;
        SetConnScreenPointers(b.conn);
        return b;
    }();
    return s;
}

// A full 1920-cell page in EBCDIC: 24 rows of labels and 40 fields (US or GS, closed by RS), written from
// the home position and then put in forms mode, as a host paints a form.
std::string forms_record() {
    std::string page;
    for (int row = 0; row < 24; ++row) {
        std::string line;
        // The first 16 rows hold two fields and the last 8 hold one: 16 × 2 + 8 = 40, the count
        // reported by the forms benchmark.
        int fields = row < 16 ? 2 : 1;
        for (int f = 0; f < fields; ++f) {
            std::string label = "Field " + std::to_string(row * 2 + f) + ":";
            // Labels are padded to 12 columns: "Field 0:" has 8 characters and gets 4 spaces.
            line += label + std::string(12 - label.size(), ' ');
            line += static_cast<char>(f == 1 ? 29 : 31);
            line += "value " + std::to_string(row) + std::string(18, ' ');
            // Row 0 gives "value 0" plus 16 spaces, so a field takes 12 + 1 + 23 + 1 = 37 columns
            // and two fields take 74, which fits in 80.
            line.resize(line.size() - 2);
            line += static_cast<char>(30);
        }
        // Short lines are padded to exactly 80 columns, so the 24 rows make 1920 cells and the
        // record is 1923 bytes.
        line.resize(80, ' ');
        page += line;
    }
    std::string ascii = std::string("\x14") + page + "\x1b" + "W";
    for (char& c : ascii)
        c = static_cast<char>(Asc2Ebc[static_cast<BYTE>(c)]);
    return ascii;
}

void BM_FormsRecordThroughInterpreter(benchmark::State& state) {
    BenchStation& b = station();
    const std::string record = forms_record();
    struct_host_record hostRecord{};
    for (auto _ : state) {
        // Copying the record and resetting length and bytesLeft on every iteration means each call
        // starts from the same full record, whatever the previous call left in hostRecord.
        std::memcpy(hostRecord.data, record.data(), record.size());
        hostRecord.length = hostRecord.bytesLeft = static_cast<short>(record.size());
        benchmark::DoNotOptimize(em_from_host(b.slot, &hostRecord));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(record.size()));
    state.counters["fields"] = 40;
}
BENCHMARK(BM_FormsRecordThroughInterpreter);

void type_keys(benchmark::State& state, bool forms) {
    BenchStation& b = station();
    struct_host_record hostRecord{};
    const std::string record = forms ? forms_record() : std::string(1, static_cast<char>(0x3C)); // DC4
    std::memcpy(hostRecord.data, record.data(), record.size());
    hostRecord.length = hostRecord.bytesLeft = static_cast<short>(record.size());
    em_from_host(b.slot, &hostRecord);
    // The page mode is set directly after the record, so the typing runs in the chosen mode
    // whatever the interpreter left.
    PageBuffer(b.slot, StationFor(b.slot)->currentPage)->mode = forms ? PAGE_FORMS_US : PAGE_UNFORMATTED;
    // Forms: ten characters, then Tab to the next field.
    int n = 0;
    for (auto _ : state) {
        // In forms mode, n = 0 to 9 types 'a' to 'j' and n = 10 types Tab; n = 11 types 'l', since
        // the letter follows n % 26. In unformatted mode 'a' to 'z' simply repeat.
        int key = forms && n % 11 == 10 ? '\t' : 'a' + n % 26;
        ++n;
        benchmark::DoNotOptimize(EnterChar(b.conn, key));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EnterCharForms(benchmark::State& state) {
    type_keys(state, true);
}
BENCHMARK(BM_EnterCharForms);

void BM_EnterCharUnformatted(benchmark::State& state) {
    type_keys(state, false);
}
BENCHMARK(BM_EnterCharUnformatted);

} // namespace

BENCHMARK_MAIN();
