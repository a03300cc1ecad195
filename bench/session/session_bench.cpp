// What a user of a session window feels: a full-screen repaint of each family at 24 x 80, and a key press
// until its bytes are on the socket.
#include "../../fuzz/fuzz_station.h"

#include "key_maps.h"
#include "screen_fonts.h"
#include "term_view.h"
#include "vardaapp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// A busy screen: every row parted into fields with text in each.
void FillT27Screen(struct_screen_buf* page) {
    // Each of the 24 rows gets 80 letters cycling through A to Z, so row 1 column 2 holds 'D';
    // then markers at columns 0, 16, 32, 48 and 64 open a field and put T27_RS twelve places
    // later, five fields per row.
    for (int row = 0; row < 24; ++row) {
        char* line = page->screen + row * 80;
        for (int column = 0; column < 80; ++column)
            line[column] = static_cast<char>('A' + (row + column) % 26);
        for (int column = 0; column < 80; column += 16) {
            line[column] = T27_US;
            line[column + 12] = T27_RS;
        }
        // These overwrite letters inside a field: column 40 lies in the field from 32, column 50
        // in the one from 48; rows 0 and 15 get both.
        if (row % 3 == 0) line[40] = T27_BRIGHT;
        if (row % 5 == 0) line[50] = T27_SECURE;
    }
    std::memset(page->statusLine, ' ', 80);
}

// 1920 is 24 x 80 positions; an attribute byte at every 20th gives 96 fields, every fourth
// intensified and every seventh underscored, so field 0 has both.
void FillIbmScreen(struct_screen_buf* page, bool fieldWords) {
    for (int p = 0; p < 1920; ++p)
        page->screen[p] = static_cast<char>('A' + p % 26);
    for (int p = 0; p < 1920; p += 20) {
        page->screen[p] = static_cast<char>(IBM_ATTR | ((p / 20) % 4 == 0 ? IBM_ATTR_INTENSIFIED : 0) |
                                            ((p / 20) % 7 == 0 ? IBM_ATTR_UNDERSCORE : 0));
        // Only the 5250 screen also gets a value in ibmAttrs at each attribute position.
        if (fieldWords) page->ibmAttrs[p] = 19;
    }
}

// A single static instance is built on the first call and then shared by every repaint and key
// benchmark, whatever the family.
struct Session {
    struct_conn* conn = nullptr;
    int peer = -1;
    CVardaView* view = nullptr;
};

Session& LiveSession(int termType) {
    static Session session;
    // The station, view, key maps, colours and a 20-high fixed-pitch font are set up only once;
    // later calls only reset the family.
    if (!session.conn) {
        session.conn = fuzzstation::LiveStation(&session.peer);
        session.view = new CVardaView;
        session.view->m_pConn = session.conn;
        session.view->m_slot = session.conn->slot;
        session.view->m_connected = 1;
        for (int i = 0; i < KEYMAP_COUNT; ++i)
            LoadDefaultKeyMap(i);
        SetDefaultColors(theApp.m_attrFore, theApp.m_attrBack, &theApp.m_statusFore, &theApp.m_statusBack,
                         &theApp.m_secureColor, &theApp.m_selectFore, &theApp.m_selectBack,
                         &theApp.m_activeFore, &theApp.m_activeBack, &theApp.m_uninitColor);
        LOGFONT font{};
        font.lfHeight = 20;
        font.lfPitchAndFamily = FIXED_PITCH;
        SetFaceName(&font, "Courier New");
        SetFontsFromLogfont(font, &theApp.m_logFont, &theApp.m_pScreenFont, &theApp.m_logFontSpecial,
                            &theApp.m_pSpecialFont, &theApp.m_specialFaceDiffers);
    }
    // connected is set after the reset, so the session counts as connected whatever state the
    // reset leaves.
    fuzzstation::ResetStation(session.conn, termType, termType);
    session.conn->connected = 1;
    return session;
}

void Repaint(benchmark::State& state, int termType) {
    Session& s = LiveSession(termType);
    // Both branches put the cursor at 5 * 80 + 3 = 403, row 5 column 3.
    if (termType == TT_TD830) {
        struct_screen_buf* page = PageBuffer(s.conn->slot, 0);
        FillT27Screen(page);
        page->cursor = 5 * 80 + 3;
    } else {
        struct_screen_buf* page = LoadIBMScreen(s.conn->slot);
        FillIbmScreen(page, termType == TT_IBM5250);
        page->cursor = 5 * 80 + 3;
    }
    TEXTMETRIC tm = GetTextMetrics(*theApp.m_pScreenFont);
    // A cell is the average character width by the height plus external leading.
    const int w = tm.tmAveCharWidth, h = tm.tmHeight + tm.tmExternalLeading;
    // 81 x 26 cells hold the 80 x 24 screen drawn half a cell in from the edges, as the
    // PaintScreen call below offsets it, with room to spare below.
    QImage image(81 * w, 26 * h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(theApp.m_pScreenFont->Font());
    // Every iteration repaints the whole screen into the same image; ClobberMemory keeps the
    // painting from being optimised away.
    for (auto _ : state) {
        s.view->PaintScreen(painter, w / 2, h / 2, w, h, true, false);
        benchmark::ClobberMemory();
    }
}

void BM_RepaintT27(benchmark::State& state) {
    Repaint(state, TT_TD830);
}
void BM_Repaint3270(benchmark::State& state) {
    Repaint(state, TT_IBM3270);
}
void BM_Repaint5250(benchmark::State& state) {
    Repaint(state, TT_IBM5250);
}
BENCHMARK(BM_RepaintT27)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint3270)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint5250)->Unit(benchmark::kMicrosecond);

// Key press through the view's key handling to the transmitted record arriving at the host's end.
void KeyToBytes(benchmark::State& state, int termType, Qt::Key key) {
    Session& s = LiveSession(termType);
    if (termType == TT_TD830)
        FillT27Screen(PageBuffer(s.conn->slot, 0));
    else
        FillIbmScreen(LoadIBMScreen(s.conn->slot), termType == TT_IBM5250);
    // Bytes left on the peer from earlier benchmarks are drained so they are not counted as this
    // key's reply.
    fuzzstation::DrainPeer(s.peer);
    char buffer[65536];
    long bytes = 0;
    for (auto _ : state) {
        QTest::keyClick(s.view, key);
        // A single recv may return only part of a record; only what it returns is counted.
        ssize_t n = ::recv(s.peer, buffer, sizeof buffer, 0); // blocks until the record is there
        if (n > 0) bytes += n;
        // Draining leftovers is kept out of the timing so each iteration starts with an empty
        // socket.
        state.PauseTiming();
        fuzzstation::DrainPeer(s.peer);
        state.ResumeTiming();
    }
    state.counters["bytes/key"] = benchmark::Counter(static_cast<double>(bytes) / state.iterations());
}

void BM_KeyToBytesT27Transmit(benchmark::State& state) {
    KeyToBytes(state, TT_TD830, Qt::Key_F12);
}
void BM_KeyToBytes3270Enter(benchmark::State& state) {
    KeyToBytes(state, TT_IBM3270, Qt::Key_Return);
}
void BM_KeyToBytes5250Enter(benchmark::State& state) {
    KeyToBytes(state, TT_IBM5250, Qt::Key_Return);
}
BENCHMARK(BM_KeyToBytesT27Transmit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyToBytes3270Enter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyToBytes5250Enter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Without a display the offscreen platform is used unless the caller chose one; QApplication
    // must exist before views are created or keys sent.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
