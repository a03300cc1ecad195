// The IBM screen shared by the 3270 and 5250 emulations, and the 3270 outbound data stream.
#include "engine.h"

void InitIBMScreen(int slot) {
    struct_screen_buf* screen = LoadIBMScreen(slot);
    if (!screen) {
        struct_conn* conn = ConnForStation(slot);
        if (conn && conn->traceLevel) LogPrintf("*** Can't LoadIBMScreen for stn %d", slot);
        return;
    }
    screen->ibm.ibmStation = static_cast<short>(slot);
}

// Records are traced and consumed; the 3270 interpreter is not in this build yet.
int IBM3270FromHost(int slot, struct_host_record* record) {
    VLToEm(static_cast<short>(slot), record->data, record->length);
    record->bytesLeft = 0;
    return 1;
}
