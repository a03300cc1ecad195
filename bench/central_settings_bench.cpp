// Writing a centralized-settings text into the profile at start-up: what a text of n distinct values costs,
// up to what fits in the download's 256 KiB bound.
#include "central_settings.h"
#include "profile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string settings_text(int values) {
    std::string text = "[Settings]\r\n";
    for (int i = 0; i < values; ++i)
        text += "Key" + std::to_string(i) + "=value " + std::to_string(i) + "\r\n";
    return text;
}

void BM_ApplyCentralizedSettings(benchmark::State& state) {
    char dir[] = "/tmp/qvauth-central-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string path = std::string(dir) + "/profile.ini";
    SetAppProfileName(path);
    const std::string text = settings_text(static_cast<int>(state.range(0)));
    int count = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        benchmark::DoNotOptimize(ApplyCentralizedSettings(text, &count));
    }
    state.counters["values"] = count;
    state.counters["bytes"] = static_cast<double>(text.size());
    std::remove(path.c_str());
    rmdir(dir);
    SetAppProfileName("");
}
BENCHMARK(BM_ApplyCentralizedSettings)->Arg(50)->Arg(1000)->Arg(10000)->Arg(15000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
