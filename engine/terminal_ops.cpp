// Terminal operations that keyboard functions and the engine call.
#include "engine.h"

int SetScreenSize(struct_conn* conn, int columns, int rows) {
    if (!conn) return 0;
    if (columns == 0) columns = conn->cols;
    if (rows == 0) rows = conn->rows;
    // No setting or host may give an empty, negative or oversized screen.
    if (columns < 1 || rows < 1 || columns * rows >= MAX_SCREEN_SIZE) return 0;
    conn->cols = columns;
    conn->rows = rows;
    conn->screenSize = columns * rows;
    return 1;
}

void SetAutoflipToLocal(int station, int value) {
    struct_station* st = StationFor(station);
    if (st) st->autoflipToLocal = static_cast<BYTE>(value);
}
