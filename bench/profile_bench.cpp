// Settings reads as the program makes them: one key at a time from the profile, which the start-up and
// every options page read dozens of times (the argument is the profile's size in kilobytes); and a save of
// the settings at close, forty writes, with the profile's folder lock free or kept by another process.
#include "profile.h"

#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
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

// Forty writes of one save, as the main frame makes them when it closes.
void save_forty_keys(const std::string& path, int round) {
    SettingsSaveScope save;
    for (int i = 0; i < 40; ++i) {
        const std::string key = "Key" + std::to_string(i);
        const std::string value = std::to_string(round * 100 + i);
        WritePrivateProfileStringA("Settings", key.c_str(), value.c_str(), path.c_str());
    }
}

// A child that keeps the lock of folder until it is killed; -1 when it could not take it.
pid_t hold_folder_lock(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        for (;;)
            ::pause();
    }
    char ok = 0;
    if (pid < 0 || ::read(ready[0], &ok, 1) != 1 || ok != 'y') pid = -1;
    ::close(ready[0]);
    ::close(ready[1]);
    return pid;
}

void BM_SaveOfFortyKeys(benchmark::State& state) {
    const bool lockHeld = state.range(0) != 0;
    const std::string path = make_profile(4);
    if (path.empty()) {
        state.SkipWithError("no profile");
        return;
    }
    pid_t holder = lockHeld ? hold_folder_lock(path.substr(0, path.rfind('/'))) : 0;
    if (holder < 0) {
        state.SkipWithError("the lock was not taken");
        remove_profile(path);
        return;
    }
    int round = 0;
    for (auto _ : state)
        save_forty_keys(path, ++round);
    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
    char value[16];
    GetPrivateProfileStringA("Settings", "Key39", "", value, sizeof value, path.c_str());
    if (std::string(value) != std::to_string(round * 100 + 39)) state.SkipWithError("a write was lost");
    remove_profile(path);
}
// The held lock costs one wait per save, so a few rounds tell it.
BENCHMARK(BM_SaveOfFortyKeys)->ArgName("lockHeld")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOfFortyKeys)->ArgName("lockHeld")->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
