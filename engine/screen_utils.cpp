// Screen utilities: the connection's screen pointers, the screen image in the session trace, the capture
// file "screen.txt", and Erase to End of Field for every terminal family.
#include "t27_page.h"

#include "system.h"

#include <cstdio>
#include <vector>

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

// The trace's text column translates through Ebc2Asc, so the cells go in as their Asc2Ebc values.
void ScreenImage(struct_conn* conn) {
    if (!conn || !conn->sessionTraceOn || !conn->sessionTrace) return;
    struct_screen_buf* page = nullptr;
    char* screen = nullptr;
    char* status = nullptr;
    if (GetScreenPointers(conn, &screen, &status, &page) != 0 || !page) return;
    int size = conn->screenSize;
    if (size < 0 || size > SCREEN_CELLS) return;
    std::vector<char> image(SCREEN_CELLS);
    for (int i = 0; i < SCREEN_CELLS; ++i)
        image[i] = static_cast<char>(Asc2Ebc[static_cast<BYTE>(page->screen[i])]);
    TraceConnData(conn, image.data(), size, "[ScreenImage]");
}

void DumpScreenToFile(struct_conn* conn) {
    struct_screen_buf* page = nullptr;
    char* screen = nullptr;
    char* status = nullptr;
    if (!conn || GetScreenPointers(conn, &screen, &status, &page) != 0 || !page) return;
    constexpr int width = 80;
    int rows = conn->rows;
    if (rows < 0) rows = 0;
    if (rows > SCREEN_CELLS / width) rows = SCREEN_CELLS / width;
    FILE* f = std::fopen("screen.txt", "a");
    if (!f) return;
    char when[26];
    FormatCTime(time(nullptr), when);
    std::fprintf(f, "============================= Screen dumped to disk on %s", when);
    char line[width + 2];
    for (int row = 0; row < rows; ++row) {
        const char* cells = page->screen + row * width;
        int n = width;
        while (n > 1 && (cells[n - 1] == ' ' || cells[n - 1] == 0))
            --n;
        for (int i = 0; i < n; ++i)
            line[i] = cells[i] == 0 ? ' ' : cells[i];
        line[n] = '\n';
        std::fwrite(line, 1, static_cast<size_t>(n) + 1, f);
    }
    std::fclose(f);
}

void EraseToEndOfField(struct_conn* conn) {
    if (!conn) return;
    if (station_is_ibm(conn->slot))
        ibm_erase_to_end_of_field(conn, LoadIBMScreen(conn->slot));
    else
        em_erase_to_end_of_field(conn);
}
