// The IBM screen shared by the 3270 and 5250 emulations: its state, its size and the address codes.
#include "engine.h"
#include "ibm_out.h"

#include <cstring>

// A 6-bit value as the EBCDIC graphic that 3270 buffer addresses and attribute codes use.
const BYTE g_addrCodes[64] = {
    0x40, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
};

static_assert(sizeof(struct_screen_buf) <= POOL_BLOCK_SIZE, "the IBM state must fit the page buffer's block");

int ibm_init() {
    return 0;
}

void InitIBMScreen(int slot) {
    struct_screen_buf* screen = LoadIBMScreen(slot);
    if (!screen) {
        struct_conn* conn = ConnForStation(slot);
        if (conn && conn->traceLevel) LogPrintf("*** Can't LoadIBMScreen for stn %d", slot);
        return;
    }
    struct_ibm_state& s = screen->ibm;
    s.ibmStation = static_cast<short>(slot);
    screen->cursor = 0;
    s.writeAddr = 0;
    s.errorCode = 0;
    s.cmdMode = 1;
    s.formatted = 0;
    s.aid = AID_NONE;
    std::memset(s.fkeyMask, 0, sizeof s.fkeyMask);
    s.firstReadField = 0;
    s.replyMode = 0;
    s.continuation = 0;
    s.inWsf = 0;
    s.carryState = 0;
    s.errorShown = 0;
    s.carryCount = 0;
    s.sfRemaining = 0;
    s.sfId = 0;
    s.afterData = 0;
    s.alarm = 0;
    s.screenChanged = 0;
    // pendingRead stays: it belongs to the host's last read command, whatever the connection.
    ibm_end_output(screen);
}

int ibm_screen_size(const struct_conn* conn) {
    if (!conn) return 0;
    int size = conn->screenSize;
    return size > 0 && size < MAX_SCREEN_SIZE ? size : 0;
}

int ibm_cursor(const struct_screen_buf* screen, int size) {
    int cursor = screen->cursor;
    return cursor >= 0 && cursor < size ? cursor : 0;
}

void ibm_clear_screen_buf(struct_conn* conn, struct_screen_buf* screen) {
    if (!screen) return;
    int size = ibm_screen_size(conn);
    std::memset(screen->screen, 0, static_cast<size_t>(size));
    std::memset(screen->ibmAttrs, 0, static_cast<size_t>(size) * sizeof screen->ibmAttrs[0]);
    // No attribute is left; a 5250 screen keeps its own meaning of the flag.
    if (conn && GetTermType(conn->slot) == TT_IBM3270) screen->ibm.formatted = 0;
}

bool ibm_open_host_record(int slot, struct_host_record* record, struct_ibm_record_view* view) {
    if (!record) return false;
    int length = record->length;
    if (length < 0) length = 0;
    if (length > HOST_RECORD_DATA_SIZE) length = HOST_RECORD_DATA_SIZE;
    // Taken up again where an earlier step left it: the start of the record was done then.
    int done = record->bytesLeft > 0 && record->bytesLeft < length ? length - record->bytesLeft : 0;
    if (!done) VLToEm(static_cast<short>(slot), record->data, length);
    record->bytesLeft = 0;
    view->record = record;
    view->conn = ConnForStation(slot);
    view->screen = LoadIBMScreen(slot);
    if (!view->conn || !view->screen || ibm_screen_size(view->conn) < 1) return false;
    struct_ibm_state& s = view->screen->ibm;
    const BYTE* data = reinterpret_cast<const BYTE*>(record->data);
    view->cut = false;
    int marker = 0;
    if (length > 0 && data[0] == RECORD_MARK_IBM) {
        marker = 1;
    } else if (length > 0 && data[0] == RECORD_MARK_IBM_PIECE) {
        marker = 1;
        view->cut = true;
        s.screenChanged = 1;
    } else if (!done) {
        s.carryState = 0;
        s.carryCount = 0;
        s.continuation = 0;
    }
    view->data = data + marker;
    view->length = length - marker;
    view->resumed = done > 0;
    view->resumeAt = done > marker ? done - marker : 0;
    return true;
}

void ibm_keep_rest(struct_ibm_record_view* view, int offset) {
    if (offset < 0 || offset >= view->length) return;
    view->record->bytesLeft = static_cast<short>(view->length - offset);
}
