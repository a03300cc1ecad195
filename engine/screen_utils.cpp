// Screen utilities: the connection's screen pointers, the screen image in the session trace, the capture
// file "screen.txt", and Erase to End of Field for every terminal family.
#include "t27_page.h"

#include "system.h"

#include <cstdio>
#include <cstring>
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

bool ScreenByteHasCharacter(BYTE b) {
    if (b < 32 || b == 0x7F) return false;
    return b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D;
}

namespace {

// T27: a secure code hides the rest of its row up to an end-of-attributes code or a field end.
void shown_t27(const char* screen, int rows, int columns, char* out) {
    for (int row = 0; row < rows; ++row) {
        bool secure = false;
        for (int column = 0; column < columns; ++column) {
            int p = row * columns + column;
            BYTE b = static_cast<BYTE>(screen[p]);
            if (b == T27_SECURE)
                secure = true;
            else if (b == T27_END_ATTRIBUTES || b == T27_RS)
                secure = false;
            out[p] = !secure && ScreenByteHasCharacter(b) ? static_cast<char>(b) : ' ';
        }
    }
}

// IBM: a field runs from its attribute to the next one, wrapping from the last position to the first, so
// the cells before the first attribute belong to the last field.
void shown_ibm(const char* screen, int size, char* out) {
    bool hidden = false;
    for (int p = size - 1; p >= 0; --p) {
        BYTE b = static_cast<BYTE>(screen[p]);
        if (b & IBM_ATTR) {
            hidden = (b & IBM_ATTR_DISPLAY) == IBM_ATTR_NON_DISPLAY;
            break;
        }
    }
    for (int p = 0; p < size; ++p) {
        BYTE b = static_cast<BYTE>(screen[p]);
        if (b & IBM_ATTR) {
            hidden = (b & IBM_ATTR_DISPLAY) == IBM_ATTR_NON_DISPLAY;
            out[p] = ' ';
        } else {
            out[p] = !hidden && ScreenByteHasCharacter(b) ? static_cast<char>(b) : ' ';
        }
    }
}
} // namespace

int ShownScreenText(int termType, const char* screen, int rows, int columns, char* out) {
    if (!screen || !out || rows <= 0 || columns <= 0 || rows > SCREEN_CELLS / columns) return 0;
    int size = rows * columns;
    switch (termType) {
    case TT_TD830: shown_t27(screen, rows, columns, out); break;
    case TT_IBM3270:
    case TT_IBM5250: shown_ibm(screen, size, out); break;
    default:
        for (int p = 0; p < size; ++p) {
            BYTE b = static_cast<BYTE>(screen[p]);
            out[p] = ScreenByteHasCharacter(b) ? static_cast<char>(b) : ' ';
        }
        break;
    }
    return size;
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
    std::vector<char> shown(SCREEN_CELLS);
    ShownScreenText(GetTermType(conn->slot), page->screen, rows, width, shown.data());
    char when[26];
    FormatCTime(time(nullptr), when);
    std::fprintf(f, "============================= Screen dumped to disk on %s", when);
    char line[width + 2];
    for (int row = 0; row < rows; ++row) {
        const char* cells = shown.data() + row * width;
        int n = width;
        while (n > 1 && cells[n - 1] == ' ')
            --n;
        std::memcpy(line, cells, static_cast<size_t>(n));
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
