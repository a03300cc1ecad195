// How long one ReceiveScreen step holds the program while a host record asks for megabytes of replies and
// the host takes them slowly (a rate in KB/s through a 4 KB receive buffer and 1460-byte segments). The
// session is polled every 50 ms, as the session view polls it, until the host has every reply. Counters: the
// longest step and the mean step in milliseconds, the number of steps, and the seconds until the last reply
// was read.
//   5250: one 7 KB record of Read Screen commands (about 1.9 KB of reply each).
//   3270: one Write Structured Field record of Read Buffer fields (about 1.9 KB each).
//   T27: records that each ask for a transmit of the whole page (1.9 KB each).
#include "test_host.h"

#include "engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
using testhost::Bytes;

enum Family { kIbm5250, kIbm3270, kT27 };

struct Flood {
    const char* terminalType;
    std::vector<Bytes> records;
};

Flood MakeFlood(Family family, int replies) {
    Flood flood;
    if (family == kIbm5250) {
        Bytes record = {0x00, 0x00, 0x12, 0xA0, 0x00, 0x00, 0x04, 0x00, 0x00, 0x03};
        for (int i = 0; i < replies; ++i)
            record.insert(record.end(), {0x04, 0x62});
        flood = {"IBM-3179-2", {record}};
    } else if (family == kIbm3270) {
        Bytes record = {0xF3};
        for (int i = 0; i < replies; ++i)
            record.insert(record.end(), {0x00, 0x05, 0x40, 0x00, 0xF2});
        flood = {"IBM-3278-2", {record}};
    } else {
        flood.terminalType = "UNISYS-TD830";
        for (int i = 0; i < replies; ++i)
            flood.records.push_back({0x0C, 0xC1, 0xC2, 0xC3, 0x27, 0x7F, 0x40, 0x40, 0x27, 0x4D, 0x11});
    }
    return flood;
}

bool g_engineStarted = false;

void StartEngine() {
    if (g_engineStarted) return;
    g_debugLevel = 0;
    setenv("QVAUTH_REGISTRY_FILE", "/nonexistent/qvauth-bench-registry", 1);
    InitHostEngine(nullptr);
    g_engineStarted = true;
}

void BM_ReceiveStepsToSlowHost(benchmark::State& state) {
    auto family = static_cast<Family>(state.range(0));
    int replies = static_cast<int>(state.range(1));
    auto rate = static_cast<std::size_t>(state.range(2)) * 1000;
    StartEngine();
    long long longestUs = 0;
    long long totalUs = 0;
    long long steps = 0;
    double seconds = 0;
    for (auto _ : state) {
        Flood flood = MakeFlood(family, replies);
        testhost::HostOptions options;
        options.deadline = std::chrono::seconds(300);
        options.receiveBuffer = 4096;
        options.maxSegment = 1460;
        testhost::TestHost host(options);
        testhost::NegotiationOptions negotiation;
        negotiation.terminalTypes = {flood.terminalType};
        host.negotiate(negotiation).readSlowly(rate);
        for (const Bytes& record : flood.records)
            host.sendRecord(record);
        host.start();
        struct_conn* conn = nullptr;
        if (StartNewConnection(nullptr, "127.0.0.1", TT_ANY, "B%d", host.port(), &conn, 0, 0, "") != 0) {
            state.SkipWithError("no connection to the host");
            break;
        }
        auto start = Clock::now();
        while (host.records().size() < static_cast<size_t>(replies) &&
               Clock::now() - start < std::chrono::seconds(240)) {
            auto stepStart = Clock::now();
            int consumed = 0;
            int rc = ReceiveScreen(conn, 0, &consumed);
            auto stepEnd = Clock::now();
            long long us = std::chrono::duration_cast<std::chrono::microseconds>(stepEnd - stepStart).count();
            longestUs = std::max(longestUs, us);
            totalUs += us;
            ++steps;
            if (rc == RD_CLOSED || rc == RD_ERROR || rc > 10000) {
                state.SkipWithError("the session ended");
                break;
            }
            std::this_thread::sleep_until(stepStart + std::chrono::milliseconds(50));
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (host.records().size() < static_cast<size_t>(replies)) state.SkipWithError("replies missing");
        state.SetIterationTime(seconds);
        CleanupConn(conn, 0, 0);
    }
    state.counters["longest_step_ms"] = static_cast<double>(longestUs) / 1000.0;
    state.counters["mean_step_ms"] =
        steps ? static_cast<double>(totalUs) / 1000.0 / static_cast<double>(steps) : 0;
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["all_replies_s"] = seconds;
}
// Family, replies, the host's rate in KB/s.
BENCHMARK(BM_ReceiveStepsToSlowHost)
    ->Args({kIbm5250, 3500, 300})
    ->Args({kIbm5250, 1000, 150})
    ->Args({kIbm3270, 1000, 300})
    ->Args({kT27, 1000, 300})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
