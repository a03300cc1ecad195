// What a user with a large links tree waits for: closing the main window (saving 10,000 links after one was
// added ahead of the others, so every entry changes), starting (loading them), and opening the Web Links
// menu of a profile of deeply nested groups (60 chains of 2,040 groups, as a 256 KiB download can hold).
#include "gui_commands.h"
#include "link_open_qt.h"
#include "profile.h"
#include "settings_store.h"
#include "tree_node.h"

#include <QApplication>
#include <QMenu>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kGroups = 100;
constexpr int kLinksPerGroup = 100;

struct TempFolder {
    std::string dir;
    TempFolder() {
        char name[] = "/tmp/qvauth-weblinks-bench-XXXXXX";
        if (mkdtemp(name)) dir = name;
    }
    ~TempFolder() {
        if (!dir.empty() && std::system(("rm -rf '" + dir + "'").c_str()) != 0) std::perror("rm");
    }
};

void fill_links(CWebLinkNode* root) {
    for (int g = 0; g < kGroups; ++g) {
        auto* group = new CWebLinkNode("Group" + std::to_string(g), "");
        root->AddChild(group);
        for (int l = 0; l < kLinksPerGroup; ++l)
            group->AddChild(
                new CWebLinkNode("Link" + std::to_string(l),
                                 "https://intranet.example/" + std::to_string(g) + "/" + std::to_string(l),
                                 "page " + std::to_string(l)));
    }
}

long resident_kilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The application profile in folder, holding the links of user.
void save_links_profile(const TempFolder& folder, CWebLinkNode* user) {
    SetAppProfileName(folder.dir + "/links.ini");
    CWebLinkNode global;
    fill_links(user);
    SaveWebLinkSettings(&global, user, 1);
}

void BM_SaveTenThousandLinks(benchmark::State& state) {
    TempFolder folder;
    CWebLinkNode global, user;
    save_links_profile(folder, &user);
    auto* first = static_cast<CWebLinkNode*>(user.GetChild(0));
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A link ahead of all the others: every entry gets a new number.
        auto* link = new CWebLinkNode("New" + std::to_string(added++), "https://new.example/");
        link->m_parent = first;
        first->m_children.insert(first->m_children.begin(), link);
        state.ResumeTiming();
        SaveWebLinkSettings(&global, &user, 1);
    }
    SetAppProfileName("");
}
BENCHMARK(BM_SaveTenThousandLinks)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadTenThousandLinks(benchmark::State& state) {
    TempFolder folder;
    {
        CWebLinkNode user;
        save_links_profile(folder, &user);
    }
    // A profile is older than a few seconds when the program starts.
    ::sleep(3);
    int links = 0;
    for (auto _ : state) {
        CWebLinkNode global, user;
        int visible = 0, disabled = 0;
        LoadWebLinkSettings(&global, &user, &visible, &disabled);
        links = 0;
        for (int g = 0; g < user.GetChildCount(); ++g)
            links += user.Child(g)->GetChildCount();
    }
    if (links != kGroups * kLinksPerGroup) state.SkipWithError("the links did not all come back");
    SetAppProfileName("");
}
BENCHMARK(BM_LoadTenThousandLinks)->Unit(benchmark::kMillisecond);

// 60 chains of groups named with one character each, nested as deep as one 4095-character entry allows,
// with a link at the bottom.
void make_deep_profile(const std::string& path) {
    const char names[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::ofstream out(path, std::ios::binary);
    out << "[WebLinks]\nVisible=1\nDisableWebLinksView=0\nNumUserLinks=60\n";
    for (int chain = 0; chain < 60; ++chain) {
        std::string path;
        for (int depth = 0; depth < 2040; ++depth) {
            if (depth) path += '\\';
            path += names[chain];
        }
        out << "UserLink" << chain << "=" << path << "|N|http://h/|\n";
    }
}

void BM_OpenDeepMenu(benchmark::State& state) {
    TempFolder folder;
    const std::string path = folder.dir + "/deep.ini";
    make_deep_profile(path);
    SetAppProfileName(path);
    CWebLinkNode global, user, pane;
    int visible = 0, disabled = 0;
    LoadWebLinkSettings(&global, &user, &visible, &disabled);
    pane.AppendClonesOf(global);
    pane.AppendClonesOf(user);
    pane.RenumberSubtree();
    CommandRouter router;
    QMenu menu;
    menu.addAction(QStringLiteral("Configure all web links"));
    menu.addAction(QStringLiteral("Show/Hide weblinks"));
    long before = resident_kilobytes();
    for (auto _ : state) {
        CQtLinkMenu links(&menu, &router);
        pane.RebuildMenu(&links);
        // What the window system does before the menu shows.
        emit menu.aboutToShow();
        benchmark::DoNotOptimize(menu.sizeHint());
        QApplication::processEvents();
    }
    state.counters["menu_items"] = static_cast<double>(menu.actions().size());
    state.counters["resident_growth_MB"] = static_cast<double>(resident_kilobytes() - before) / 1024.0;
    SetAppProfileName("");
}
BENCHMARK(BM_OpenDeepMenu)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
