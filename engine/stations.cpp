// Stations, the page-buffer and telnet-buffer pools, and the per-connection engine set-up.
#include "engine.h"

#include <cstdlib>
#include <cstring>

// One entry per station, indexed 0 through g_maxConns inclusive; VLInitializeBuffers allocates
// maxConns + 1 of them and valid_station checks against that same range.
struct_station* g_stationTable;
// Pool of page buffers addressed by slot number; slot 0 is never handed out, so a station's slot
// of 0 or -1 means it has no buffer.
struct_screen_buf** g_screenBufs;
int g_maxScreenBufs;
// Pool of telnet buffers, one usable slot per connection (1 through g_maxTelcltBufs); it is
// guarded by the same lock as the page pool.
struct_telclt_buf** g_telcltBufs;
int g_maxTelcltBufs;
CRITICAL_SECTION g_bufPoolLock;
BYTE g_altDelimChars[2];

const struct_term_type g_termTypes[8] = {
    {"", 0, 0}, {"UNISYS-TD830", 0, 0}, {"VT100", 0, 0}, {"", 0, 0}, {"IBM-3278-2", 24, 80}, {"", 0, 0},
    {"", 0, 0}, {"IBM-3179-2", 24, 80},
};

// Each list starts with a 0 byte and is padded with TT_END. VLInitConnection copies one into the
// station's tryList and sets tryIndex to 0; g_tryListAny offers TD830, then 5250, then 3270.
const BYTE g_tryListAny[8] = {0, TT_TD830, TT_IBM5250, TT_IBM3270, TT_END, TT_END, TT_END, TT_END};
const BYTE g_tryListT27[8] = {0, TT_TD830, TT_END, TT_END, TT_END, TT_END, TT_END, TT_END};
const BYTE g_tryList3270[8] = {0, TT_IBM3270, TT_END, TT_END, TT_END, TT_END, TT_END, TT_END};
const BYTE g_tryList5250[8] = {0, TT_IBM5250, TT_END, TT_END, TT_END, TT_END, TT_END, TT_END};

namespace {
// Under the pool lock, takes the lowest free slot in 1..limit and gives it a zeroed
// POOL_BLOCK_SIZE block, whatever T is. With every slot taken, *slotOut becomes 0. If calloc
// fails, *slotOut already holds the chosen slot while the table entry stays null, so callers must
// go by the return value, not by the slot.
template <typename T> int alloc_from_pool(T** table, int limit, short* slotOut) {
    CriticalSectionLock lock(&g_bufPoolLock);
    int slot = 0;
    for (int i = 1; i <= limit; ++i) {
        if (!table[i]) {
            slot = i;
            break;
        }
    }
    if (!slot) {
        if (g_debugLevel) LogPrintf("Tried to allocate buffer %d in alloc_buf_common", limit);
        *slotOut = 0;
        return 0;
    }
    *slotOut = static_cast<short>(slot);
    void* block = std::calloc(1, POOL_BLOCK_SIZE);
    if (!block) {
        if (g_debugLevel) LogText("Could not allocate buffer in alloc_buf_common");
        return 0;
    }
    table[slot] = static_cast<T*>(block);
    return 1;
}

bool valid_station(int station) {
    return g_stationTable && station >= 0 && station <= g_maxConns;
}
} // namespace

struct_station* StationFor(int station) {
    return valid_station(station) ? &g_stationTable[station] : nullptr;
}

struct_screen_buf* PageBuffer(int station, int page) {
    struct_station* st = StationFor(station);
    if (!st || page < 0 || page >= MAX_PAGES || !g_screenBufs) return nullptr;
    int slot = st->pageBuf[page];
    if (slot < 1 || slot > g_maxScreenBufs) return nullptr;
    return g_screenBufs[slot];
}

struct_telclt_buf* TelnetBuffer(int station) {
    struct_station* st = StationFor(station);
    if (!st || !g_telcltBufs) return nullptr;
    int slot = st->telcltBuf;
    if (slot < 1 || slot > g_maxTelcltBufs) return nullptr;
    return g_telcltBufs[slot];
}

// With maxConns = 4 there are 5 stations: the page table gets 5 * MAX_PAGES pointers and slots up
// to 4 * MAX_PAGES are used; the telnet table gets 5 pointers and slots 1 to 4 are used. Returns 1
// if a buffer table fails, 2 if the station table fails. The limits are set only after all three
// allocations succeed.
int VLInitializeBuffers(int maxConns) {
    size_t stations = static_cast<size_t>(maxConns) + 1;
    g_screenBufs =
        static_cast<struct_screen_buf**>(std::calloc(MAX_PAGES * stations, sizeof(struct_screen_buf*)));
    if (!g_screenBufs) return 1;
    g_stationTable = static_cast<struct_station*>(std::calloc(stations, sizeof(struct_station)));
    if (!g_stationTable) return 2;
    g_telcltBufs = static_cast<struct_telclt_buf**>(std::calloc(stations, sizeof(struct_telclt_buf*)));
    if (!g_telcltBufs) return 1;
    g_maxScreenBufs = MAX_PAGES * maxConns;
    g_maxTelcltBufs = maxConns;
    return 0;
}

int InitVorlanStuff() {
    int rc = VLInitializeBuffers(g_maxConns);
    if (rc) {
        if (g_debugLevel) LogPrintf("InitVorlanStuff: VLInitializeBuffers ret %d", rc);
        return rc;
    }
    // Every station, including 0, starts with each page slot and its telnet slot at -1 (none), and
    // its id and number equal its index.
    for (int i = 0; i <= g_maxConns; ++i) {
        struct_station& st = g_stationTable[i];
        st.stationId = static_cast<short>(i);
        st.stationNumber = static_cast<short>(i);
        for (short& p : st.pageBuf)
            p = -1;
        st.telcltBuf = -1;
    }
    g_altDelimChars[0] = 0x4A;
    g_altDelimChars[1] = 0x5A;
    init_station_aux();
    ibm_init();
    return 0;
}

int alloc_buf_common(struct_screen_buf** table, int limit, short* slotOut) {
    return alloc_from_pool(table, limit, slotOut);
}

int alloc_buf_common(struct_telclt_buf** table, int limit, short* slotOut) {
    return alloc_from_pool(table, limit, slotOut);
}

// Besides the pool allocation, the new page is blanked and set up by init_screen_buf.
int alloc_screen_buf(short* slotOut) {
    if (!g_screenBufs || !alloc_buf_common(g_screenBufs, g_maxScreenBufs, slotOut)) return 0;
    init_screen_buf(g_screenBufs[*slotOut]);
    return 1;
}

// The telnet block is only zeroed here; VLInitConnection resets its telnet state afterwards.
int telclt_alloc_screen_buf(short* slotOut) {
    if (!g_telcltBufs) return 0;
    return alloc_buf_common(g_telcltBufs, g_maxTelcltBufs, slotOut);
}

// The whole block is zeroed first, so only screen and status line become spaces before
// em_init_page runs.
void init_screen_buf(struct_screen_buf* buf) {
    std::memset(buf, 0, POOL_BLOCK_SIZE);
    std::memset(buf->screen, ' ', sizeof buf->screen);
    std::memset(buf->statusLine, ' ', sizeof buf->statusLine);
    em_init_page(buf);
}

void free_buf(struct_screen_buf** table, int slot) {
    CriticalSectionLock lock(&g_bufPoolLock);
    std::free(table[slot]);
    table[slot] = nullptr;
}

void free_buf(struct_telclt_buf** table, int slot) {
    CriticalSectionLock lock(&g_bufPoolLock);
    std::free(table[slot]);
    table[slot] = nullptr;
}

// Always returns 0. Each page slot ends at -1 whether or not it held a buffer; the station's
// telnet buffer is left alone.
int free_screen_bufs(int station) {
    struct_station* st = StationFor(station);
    if (!st) return 0;
    for (short& slot : st->pageBuf) {
        if (slot >= 1 && slot <= g_maxScreenBufs && g_screenBufs) free_buf(g_screenBufs, slot);
        slot = -1;
    }
    return 0;
}

void free_buf_tables() {
    CriticalSectionLock lock(&g_bufPoolLock);
    // Index 0 is never allocated, and freeing a null pointer does nothing, so starting the loops
    // at 0 is harmless.
    if (g_screenBufs)
        for (int i = 0; i <= g_maxScreenBufs; ++i)
            std::free(g_screenBufs[i]);
    if (g_telcltBufs)
        for (int i = 0; i <= g_maxTelcltBufs; ++i)
            std::free(g_telcltBufs[i]);
    std::free(g_screenBufs);
    std::free(g_telcltBufs);
    std::free(g_stationTable);
    std::free(g_stationAux);
    g_screenBufs = nullptr;
    g_telcltBufs = nullptr;
    g_stationTable = nullptr;
    g_stationAux = nullptr;
    g_maxScreenBufs = 0;
    g_maxTelcltBufs = 0;
}

// Returns 3 when the station or connection is missing or the telnet buffer cannot be found, 2 when
// none can be allocated, and 0 otherwise. A failed page buffer leaves that page at -1 without
// changing the result. Buffers already held are kept as they are, not cleared. Clearing t27Carry
// drops any record left half interpreted.
int VLInitConnection(int station, int emulation) {
    struct_station* st = StationFor(station);
    struct_conn* conn = ConnForStation(station);
    if (!st || !conn) return 3;
    int level = conn->traceLevel;
    if (level > 1) LogPrintf("VLInitConnection called for conn %d", station);
    st->currentPage = 0;
    st->xmitWholeForm = 1;
    st->determinedPage = 1;
    st->recordDone = 0;
    st->recordDelivered = 0;
    st->t27Carry = {};
    st->ibmCapabilityFlag = 1;
    st->altDelimiters = static_cast<BYTE>(g_useAlternateDelimiters ? 1 : 0);

    // A slot below 1 (0 or -1) means the page has no buffer yet; only a failure on page 0 is
    // logged.
    if (st->pageBuf[0] < 1 && !alloc_screen_buf(&st->pageBuf[0])) {
        if (level) LogPrintf("VLInitConnection: cannot alloc_screen_buf for conn %d", station);
        st->pageBuf[0] = -1;
    }
    for (int page = 1; page < MAX_PAGES; ++page)
        if (st->pageBuf[page] < 1 && !alloc_screen_buf(&st->pageBuf[page])) st->pageBuf[page] = -1;

    int result = 0;
    if (st->telcltBuf < 1) {
        if (!telclt_alloc_screen_buf(&st->telcltBuf)) {
            if (level) LogPrintf("VLInitConnection: cannot telclt_alloc_screen_buf for conn %d", station);
            st->telcltBuf = -1;
            result = 2;
        }
    }
    if (!result) {
        struct_telclt_buf* tb = TelnetBuffer(station);
        if (!tb) {
            result = 3;
        } else {
            reset_telnet_state(tb);
            st->termType = TT_NONE;
            st->tryIndex = 0;
            // Any emulation other than TD830, 3270 or 5250 gets the list that tries all three.
            const BYTE* list = emulation == TT_TD830     ? g_tryListT27
                               : emulation == TT_IBM3270 ? g_tryList3270
                               : emulation == TT_IBM5250 ? g_tryList5250
                                                         : g_tryListAny;
            std::memcpy(st->tryList, list, sizeof st->tryList);
        }
    }
    // Runs even when the telnet buffer could not be set up.
    InitIBMScreen(station);
    return result;
}

struct_screen_buf* LoadIBMScreen(int station) {
    struct_station* st = StationFor(station);
    return st ? PageBuffer(station, st->currentPage) : nullptr;
}

int GetScreenPointers(struct_conn* conn, char** screenOut, char** statusOut, struct_screen_buf** bufOut) {
    struct_station* st = conn ? StationFor(conn->slot) : nullptr;
    struct_screen_buf* buf = st ? PageBuffer(conn->slot, st->currentPage) : nullptr;
    if (screenOut) *screenOut = buf ? buf->screen : nullptr;
    if (statusOut) *statusOut = buf ? buf->statusLine : nullptr;
    if (bufOut) *bufOut = buf;
    // Returns 0 only when a page buffer was found and both the screen and status outputs were
    // requested; each requested output is set to null when there is no buffer.
    return buf && screenOut && statusOut ? 0 : 1;
}

void VLToEm(short station, const char* data, int length) {
    struct_conn* conn = ConnForStation(station);
    if (conn && conn->sessionTraceOn) TraceConnData(conn, data, length, "[VLToEm]");
}

void SetStationName(int slot, const char* name) {
    struct_conn* conn = ConnForStation(slot);
    if (!conn) return;
    // A null name stores an empty string; longer names are cut to the field's size.
    std::snprintf(conn->stationName, sizeof conn->stationName, "%s", name ? name : "");
}

const char* GetStationName(int slot) {
    struct_conn* conn = ConnForStation(slot);
    return conn ? conn->stationName : "";
}

int GetTermType(int station) {
    // Station 0 always reports 0, even though the table has an entry for it.
    if (station == 0) return 0;
    struct_station* st = StationFor(station);
    return st ? st->termType : 0;
}

int GetKeyMapIndex(int station) {
    int type = GetTermType(station);
    // 3270 stations map to 1, 5250 stations to 2, and all others to 0.
    return type == TT_IBM3270 ? 1 : type == TT_IBM5250 ? 2 : 0;
}

int IsT27Station(int station) {
    return GetTermType(station) == TT_TD830 ? 1 : 0;
}
