// Screen utilities shared by the emulations and the session view.
#include "engine.h"

int SetConnScreenPointers(struct_conn* conn) {
    struct_screen_buf* page = nullptr;
    char* screen = nullptr;
    char* status = nullptr;
    if (GetScreenPointers(conn, &screen, &status, &page) != 0 || !page) return 0;
    int size = conn->screenSize;
    if (size >= 0 && size < SCREEN_CELLS) page->screen[size] = 0;
    int cols = conn->cols;
    if (cols >= 0 && cols < STATUS_LINE_SIZE) page->statusLine[cols] = 0;
    conn->screenText = screen;
    conn->statusText = status;
    return 0;
}
