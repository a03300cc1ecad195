// Settings reads as the program makes them: one key at a time from the profile, which the start-up and
// every options page read dozens of times. The argument is the profile's size in kilobytes.
#include "profile.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string make_profile(size_t kilobytes) {
    char dir[] = "/tmp/qvauth-profile-bench-XXXXXX";
    if (!mkdtemp(dir)) return {};
    std::string path = std::string(dir) + "/bench.ini";
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return {};
    std::fputs("[Settings]\nDebug=2\nFontName=Courier New\n", f);
    for (size_t written = 0, n = 0; written < kilobytes * 1024; ++n)
        written +=
            static_cast<size_t>(std::fprintf(f, "[Section%zu]\nKey%zu=value of key %zu\n", n % 50, n, n));
    std::fputs("[Last]\nKey=found\n", f);
    std::fclose(f);
    return path;
}

void remove_profile(const std::string& path) {
    std::remove(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}

void BM_ProfileStringRead(benchmark::State& state) {
    const std::string path = make_profile(static_cast<size_t>(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("no profile");
        return;
    }
    // The file was just made: let it settle, as a profile does between two runs of the program.
    ::sleep(3);
    char value[APP_PROFILE_VALUE_MAX + 1];
    for (auto _ : state) {
        GetPrivateProfileStringA("Last", "Key", "", value, sizeof value, path.c_str());
        benchmark::DoNotOptimize(value);
    }
    if (std::string(value) != "found") state.SkipWithError("the key was not read");
    remove_profile(path);
}
BENCHMARK(BM_ProfileStringRead)->Arg(10)->Arg(1024)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
