// What a user waits for and what the idle program costs: the application's start-up to the first painted
// frame (in this process), and a fresh program's start to its first answering event loop with its memory
// once idle (a child process). The splash is switched off; it would add its 1.5 seconds to both.
#include "gui_instance.h"
#include "mainframe.h"
#include "profile.h"
#include "vardaapp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// A fresh world for one start: configuration, data, state, runtime folder and registry.
struct World {
    QTemporaryDir dir;
    std::string Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
    World() {
        setenv("XDG_CONFIG_HOME", Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", Path("data").c_str(), 1);
        setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit().constData(), 1);
        setenv("QVAUTH_REGISTRY_FILE", Path("registry").c_str(), 1);
    }
    void NoSplash(const std::string& profile) {
        WritePrivateProfileStringA("Display", "SplashScreen", "0", profile.c_str());
    }
};

struct PaintWatch : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return false;
    }
};

// What the profile holds beyond the program's own settings.
enum class Padding {
    None,
    OneLargeSection,         // a profile that has grown to many megabytes, in one section of its own
    HundredThousandSections, // 1.3 MB in 100,000 small sections, as other programs' or old sessions' leave
};

void pad_profile(const std::string& profile, Padding padding) {
    std::ofstream out(profile, std::ios::binary | std::ios::app);
    if (padding == Padding::OneLargeSection) {
        out << "\n[Padding]\n";
        const std::string line = "p=" + std::string(98, 'x') + "\n";
        for (size_t written = 0; written < (20u << 20); written += line.size())
            out << line;
    } else if (padding == Padding::HundredThousandSections) {
        for (int n = 0; n < 100000; ++n)
            out << "[Host" << n << "]\nk=" << n << "\n";
    }
}

// Start-up to the first painted frame (timed when what is Start), then the close of the main frame with its
// saves (timed when what is Close). The profile must not hold up either.
enum class Timed { Start, Close };

void start_and_close(benchmark::State& state, Padding padding, Timed timed, bool settled = true) {
    std::string argv0 = "qvauth";
    char* argv[] = {argv0.data()};
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        // The program's default profile: its own name with ".ini".
        const std::string profile =
            world.Path("config") + "/qvauth/" +
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString() + ".ini";
        world.NoSplash(profile);
        if (padding != Padding::None) {
            pad_profile(profile, padding);
            // Mostly the profile was written by an earlier run, not a moment ago: a file changed within the
            // last two seconds is read again by every call, as its times cannot yet tell a change. A start
            // just after a close (settled false) finds it so.
            if (settled) std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        }
        theApp.SetCommandLine(1, argv);
        PaintWatch watch;
        theApp.m_onStartupStep = [&](int step) {
            if (step == 11) theApp.m_pMainWnd->installEventFilter(&watch);
        };
        if (timed == Timed::Start) state.ResumeTiming();

        if (!theApp.InitInstance()) {
            state.SkipWithError("start-up failed");
            break;
        }
        QElapsedTimer guard;
        guard.start();
        while (!watch.painted && guard.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);

        if (timed == Timed::Start) state.PauseTiming();
        theApp.m_onStartupStep = nullptr;
        if (timed == Timed::Close) state.ResumeTiming();
        theApp.m_pMainWnd->close();
        if (timed == Timed::Close) state.PauseTiming();
        delete theApp.m_pMainWnd;
        theApp.m_pMainWnd = nullptr;
        theApp.ExitInstance();
        if (!watch.painted) state.SkipWithError("no frame was painted");
        state.ResumeTiming();
    }
}

void BM_StartUpToFirstPaintedFrame(benchmark::State& state) {
    start_and_close(state, Padding::None, Timed::Start);
}
BENCHMARK(BM_StartUpToFirstPaintedFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartUpWithA20MBProfile(benchmark::State& state) {
    start_and_close(state, Padding::OneLargeSection, Timed::Start);
}
BENCHMARK(BM_StartUpWithA20MBProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StartUpWith100000Sections(benchmark::State& state) {
    start_and_close(state, Padding::HundredThousandSections, Timed::Start, state.range(0) != 0);
}
BENCHMARK(BM_StartUpWith100000Sections)
    ->ArgName("settled")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_CloseWith100000Sections(benchmark::State& state) {
    start_and_close(state, Padding::HundredThousandSections, Timed::Close);
}
BENCHMARK(BM_CloseWith100000Sections)->Unit(benchmark::kMillisecond)->Iterations(3);

long resident_kib(qint64 pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void BM_ProgramStartAndIdleMemory(benchmark::State& state) {
    double residentMiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        World world;
        world.NoSplash(world.Path("config") + "/qvauth/qvauth.ini");
        QProcess program;
        program.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        state.ResumeTiming();

        program.start(QStringLiteral(QVAUTH_EXE), QStringList());
        // The copy answers another copy's request from its event loop, which runs once the frame is shown.
        QElapsedTimer guard;
        guard.start();
        bool answered = false;
        while (!answered && guard.elapsed() < 10000)
            answered =
                ActivateWindowOfClass(QString::fromLatin1(kMainWindowClass), 20) == CopyAsked::Answered;

        state.PauseTiming();
        if (!answered) state.SkipWithError("the program did not come up");
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 1500)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        residentMiB = resident_kib(program.processId()) / 1024.0;
        program.kill();
        program.waitForFinished(5000);
        state.ResumeTiming();
    }
    state.counters["idle_rss_MiB"] = residentMiB;
}
BENCHMARK(BM_ProgramStartAndIdleMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
