// Centralized settings at start-up: what writing a text of n distinct values into the profile costs, up to
// what fits in the download's 256 KiB bound; and what a fetch from a source that misbehaves costs in time
// and memory before start-up goes on.
#include "central_fetch.h"
#include "central_settings.h"
#include "http_test_server.h"
#include "profile.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/resource.h>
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
BENCHMARK(BM_ApplyCentralizedSettings)
    ->Arg(50)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(15000)
    ->Unit(benchmark::kMillisecond);

// 0: a server whose chunked body never ends; 1: one whose header lines never end; 2: a sparse 1 GiB file.
void BM_FetchFromAMisbehavingSource(benchmark::State& state) {
    const int source = static_cast<int>(state.range(0));
    std::unique_ptr<HttpTestServer> server;
    char dir[] = "/tmp/qvauth-central-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string file = std::string(dir) + "/central.ini";
    std::string url;
    if (source == 2) {
        FILE* f = std::fopen(file.c_str(), "w");
        if (!f || ::ftruncate(fileno(f), off_t(1) << 30) != 0) state.SkipWithError("no file");
        if (f) std::fclose(f);
        url = "file://" + file;
    } else {
        server = std::make_unique<HttpTestServer>(source == 0 ? HttpTestServer::Chunked
                                                              : HttpTestServer::EndlessHeaders);
        url = server->Url();
    }
    QByteArray body;
    int result = 0;
    for (auto _ : state)
        result = FetchCentralText(QUrl(QString::fromStdString(url)), "Tov", CentralDownloadLimits(), &body);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["result"] = result;
    state.counters["max_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::remove(file.c_str());
    rmdir(dir);
}
BENCHMARK(BM_FetchFromAMisbehavingSource)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv); // the fetch runs an event loop
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
