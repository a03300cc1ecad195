// T27 pages and the host-record interpreter.
#include "engine.h"

#include <cstdlib>
#include <cstring>

struct_station_aux* g_stationAux;

void em_init_page(struct_screen_buf* page) {
    page->mode = 1;
    page->cursor = 0;
    page->xmitStart = 0;
    page->insertMode = 0;
    std::memset(page->statusLine, ' ', 80);
    page->statusLine[80] = 0;
    std::memset(page->screen, ' ', MAX_SCREEN_SIZE);
}

void init_station_aux() {
    std::free(g_stationAux);
    g_stationAux = static_cast<struct_station_aux*>(
        std::calloc(static_cast<size_t>(g_maxConns) + 1, sizeof(struct_station_aux)));
    if (!g_stationAux) return;
    for (int i = 0; i <= g_maxConns; ++i)
        g_stationAux[i].stationIndex = static_cast<short>(i);
}

// Records are traced and consumed; the page interpreter is not in this build yet.
short em_from_host(int slot, struct_host_record* record) {
    VLToEm(static_cast<short>(slot), record->data, record->length);
    record->bytesLeft = 0;
    return 0;
}
