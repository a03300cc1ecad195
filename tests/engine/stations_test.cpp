/*
 * Tests the station tables: the screen-buffer pool's numbering and limit, the blank pages and
 * reused telnet buffer a reconnect gets, each emulation's try list and key-map index, and screen
 * pointers that follow the current page. Most tests take a live slot from the fixture and inspect
 * it through StationFor, PageBuffer and TelnetBuffer.
 */
#include "engine_fixture.h"

namespace {
using enginetest::EngineTest;

class Stations : public EngineTest {};

TEST_F(Stations, PoolHandsOutLowestFreeSlotAndRefusesPastItsLimit) {
    std::vector<short> slots;
    for (int i = 0; i < g_maxScreenBufs; ++i) {
        short slot = 0;
        // Slots start at 1 and come out in order while none has been freed.
        ASSERT_EQ(alloc_screen_buf(&slot), 1);
        EXPECT_EQ(slot, i + 1);
        slots.push_back(slot);
    }
    short slot = -1;
    // With the pool full the call returns 0, sets the slot to 0 and logs the attempt.
    EXPECT_EQ(alloc_screen_buf(&slot), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_NE(ReadLog().find("Tried to allocate buffer 100 in alloc_buf_common"), std::string::npos);
    free_buf(g_screenBufs, 5);
    free_buf(g_screenBufs, 3);
    // After freeing 5 then 3, the lowest free slot, 3, comes first whatever the order of freeing.
    ASSERT_EQ(alloc_screen_buf(&slot), 1);
    EXPECT_EQ(slot, 3);
    ASSERT_EQ(alloc_screen_buf(&slot), 1);
    EXPECT_EQ(slot, 5);
}

TEST_F(Stations, NewPagesAreBlankAndReconnectReusesTheTelnetBuffer) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    int slot = conn->slot;
    short telnetSlot = StationFor(slot)->telcltBuf;
    struct_screen_buf* page = PageBuffer(slot, 0);
    ASSERT_NE(page, nullptr);
    page->screen[10] = 'X';
    page->cursor = 77;
    TelnetBuffer(slot)->optionFlags[TELOPT_BINARY] |= TOF_LOCAL_ON;
    CleanupConn(conn, 0, 0);
    // Cleanup marks every page of the station unassigned with -1.
    for (int p = 0; p < MAX_PAGES; ++p)
        EXPECT_EQ(StationFor(slot)->pageBuf[p], -1);

    // Each reconnect to the same slot gets blank pages again, 1920 spaces and an 80-space status
    // line, and the same telnet buffer with its option flags back to their start.
    for (int round = 0; round < 30; ++round) {
        conn = LiveSlot(TT_TD830, TT_TD830, &host);
        ASSERT_EQ(conn->slot, slot);
        for (int p = 0; p < MAX_PAGES; ++p) {
            struct_screen_buf* fresh = PageBuffer(slot, p);
            ASSERT_NE(fresh, nullptr) << "round " << round << " page " << p;
            EXPECT_EQ(fresh->cursor, 0);
            EXPECT_EQ(fresh->mode, 1);
            EXPECT_EQ(std::string(fresh->screen, 1920), std::string(1920, ' '));
            EXPECT_EQ(std::string(fresh->statusLine), std::string(80, ' '));
        }
        EXPECT_EQ(StationFor(slot)->telcltBuf, telnetSlot);
        EXPECT_EQ(TelnetBuffer(slot)->optionFlags[TELOPT_BINARY], TOF_MAY_LOCAL | TOF_MAY_REMOTE);
        CleanupConn(conn, 0, 0);
    }
}

TEST_F(Stations, TryListsAndKeyMapIndex) {
    // The single-type cases show 1, 4 and 7 are TD830, 3270 and 5250, so TT_ANY and VT100 try
    // TD830, then 5250, then 3270; entries past the list up to the seventh hold TT_END.
    struct Case {
        int emulation;
        std::vector<int> list;
    } cases[] = {
        {TT_ANY, {1, 7, 4}}, {TT_VT100, {1, 7, 4}}, {TT_TD830, {1}}, {TT_IBM3270, {4}}, {TT_IBM5250, {7}},
    };
    for (const Case& c : cases) {
        int host;
        struct_conn* conn = LiveSlot(c.emulation, TT_NONE, &host);
        struct_station* st = StationFor(conn->slot);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(st->tryList[i + 1], i < c.list.size() ? c.list[i] : TT_END) << c.emulation << " " << i;
        EXPECT_EQ(st->tryIndex, 0);
        EXPECT_EQ(GetKeyMapIndex(conn->slot), 0);
        CleanupConn(conn, 0, 0);
    }
    struct_station* st = StationFor(1);
    // Key map 1 for 3270, 2 for 5250, 0 otherwise; only TD830 counts as T27.
    for (auto [type, index] : {std::pair{TT_IBM3270, 1}, {TT_IBM5250, 2}, {TT_TD830, 0}, {TT_NONE, 0}}) {
        st->termType = static_cast<BYTE>(type);
        EXPECT_EQ(GetKeyMapIndex(1), index);
        EXPECT_EQ(IsT27Station(1), type == TT_TD830 ? 1 : 0);
    }
    EXPECT_EQ(GetTermType(0), 0);
}

TEST_F(Stations, ScreenPointersFollowTheCurrentPage) {
    int host;
    struct_conn* conn = LiveSlot(TT_TD830, TT_TD830, &host);
    char* screen = nullptr;
    char* status = nullptr;
    struct_screen_buf* buf = nullptr;
    EXPECT_EQ(GetScreenPointers(conn, &screen, &status, &buf), 0);
    EXPECT_EQ(screen, PageBuffer(conn->slot, 0)->screen);
    EXPECT_EQ(conn->screenText, screen);
    // strlen finding 1920 and 80 shows the screen and status text end in a NUL right after their
    // cells.
    EXPECT_EQ(std::strlen(conn->screenText), 1920u);
    EXPECT_EQ(std::strlen(conn->statusText), 80u);
    StationFor(conn->slot)->currentPage = 3;
    EXPECT_EQ(GetScreenPointers(conn, &screen, &status), 0);
    EXPECT_EQ(status, PageBuffer(conn->slot, 3)->statusLine);
}

} // namespace
