// T27 pages: the page reset, the determined page, and the cell and field helpers of the T27 modules.
#include "t27_page.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// One entry per station number from 0 to g_maxConns, built by init_station_aux; it stays null when
// that allocation fails, so readers such as deliver check it first.
struct_station_aux* g_stationAux;

// The transmit mark of 0 counts as no mark when a message is built. The status line takes 80
// blanks and a terminator at index 80, so it needs 81 bytes. The whole screen array is blanked,
// not just the connection's size.
void em_init_page(struct_screen_buf* page) {
    page->mode = PAGE_UNFORMATTED;
    page->cursor = 0;
    page->xmitStart = 0;
    page->insertMode = 0;
    std::memset(page->statusLine, ' ', 80);
    page->statusLine[80] = 0;
    std::memset(page->screen, ' ', MAX_SCREEN_SIZE);
}

// The old array is freed before the new one is allocated. calloc zeroes every field, and the count
// g_maxConns + 1 makes index g_maxConns valid.
void init_station_aux() {
    std::free(g_stationAux);
    g_stationAux = static_cast<struct_station_aux*>(
        std::calloc(static_cast<size_t>(g_maxConns) + 1, sizeof(struct_station_aux)));
    if (!g_stationAux) return;
    for (int i = 0; i <= g_maxConns; ++i)
        g_stationAux[i].stationIndex = static_cast<short>(i);
}

// The page is stored one above its index, so page 0 becomes 1. An unknown station or out-of-range
// page leaves the value as it was.
void em_determine_page(int station, int page) {
    struct_station* st = StationFor(station);
    if (!st || page < 0 || page >= MAX_PAGES) return;
    st->determinedPage = static_cast<BYTE>(page + 1);
}

// The size must equal cols * rows and stay below MAX_SCREEN_SIZE; for example, 80 columns by 24
// rows gives 1920. On false, `out` is not written.
bool t27_geometry_of(const struct_conn* conn, t27_geometry* out) {
    if (!conn) return false;
    int cols = conn->cols, rows = conn->rows, size = conn->screenSize;
    if (cols < 1 || rows < 1 || size != cols * rows || size >= MAX_SCREEN_SIZE) return false;
    *out = {cols, rows, size};
    return true;
}

// The station, st and conn fields are filled before the checks, so a false result can leave a
// partly filled view.
bool t27_current(int station, t27_view* out) {
    out->station = station;
    out->st = StationFor(station);
    out->conn = ConnForStation(station);
    if (!out->st || !out->conn || !t27_geometry_of(out->conn, &out->g)) return false;
    out->page = PageBuffer(station, out->st->currentPage);
    return out->page != nullptr;
}

bool t27_current(struct_conn* conn, t27_view* out) {
    return conn && t27_current(conn->slot, out);
}

// A new buffer comes from the pool, and its slot goes into pageBuf[page] so that PageBuffer finds
// it. The log counts pages from 1.
struct_screen_buf* t27_page_or_create(int station, int page) {
    struct_station* st = StationFor(station);
    if (!st || page < 0 || page >= MAX_PAGES) return nullptr;
    struct_screen_buf* buf = PageBuffer(station, page);
    if (buf) return buf;
    short slot = 0;
    if (!alloc_screen_buf(&slot)) {
        struct_conn* conn = ConnForStation(station);
        if (conn && conn->traceLevel) LogPrintf("Cannot create page %d for station %d", page + 1, station);
        return nullptr;
    }
    st->pageBuf[page] = slot;
    return PageBuffer(station, page);
}

// The search does not wrap, unlike t27_after. For example, with first = 10 and a delimiter at 15,
// the result is 14. The cell `first` itself is never tested.
int t27_field_last_cell(const struct_screen_buf* page, int size, int first) {
    int q = first;
    while (q + 1 < size && !t27_is_delimiter(t27_cell(page, q + 1)))
        ++q;
    return q;
}

// A negative start is clamped to 0. A start at or past `end` returns `end`.
int t27_next_control(const struct_screen_buf* page, int from, int end) {
    const BYTE* cells = reinterpret_cast<const BYTE*>(page->screen);
    int p = from < 0 ? 0 : from;
    // A word has a byte below 0x20 exactly when (w - 0x20..) & ~w & 0x80.. is not zero.
    for (uint64_t w; p + 8 <= end; p += 8) {
        std::memcpy(&w, cells + p, 8);
        // Subtracting 0x20 from each byte sets that byte's high bit when it was below 0x20. The
        // `~w` mask drops bytes that already had it set. The break only stops the fast loop, and
        // the byte loop below finds the exact cell.
        if ((w - 0x2020202020202020ull) & ~w & 0x8080808080808080ull) break;
    }
    while (p < end && cells[p] >= 0x20)
        ++p;
    return p < end ? p : end;
}

int t27_next_field_start(const struct_screen_buf* page, int size, int start) {
    // An out-of-range start falls back to cell 0.
    if (start < 0 || start >= size) start = 0;
    // From the start to the end of the page, then round from its top.
    auto search = [&](int from, int end) {
        // After a control cell that does not qualify, ++p resumes the scan past it. t27_after
        // makes a US on the last cell look at cell 0.
        for (int p = from; (p = t27_next_control(page, p, end)) < end; ++p)
            if (t27_is_field_start(t27_cell(page, p)) &&
                !t27_is_delimiter(t27_cell(page, t27_after(p, size))))
                return p;
        return -1;
    };
    int found = search(start, size);
    // The second pass stops before `start`, so the start cell is tested only once.
    return found >= 0 ? found : search(0, start);
}

// `*cursor` is written only when a field is found. The field's first cell is cell 0 when the
// delimiter sits on the last cell.
bool t27_next_field(struct_screen_buf* page, int size, int start, int* cursor) {
    int p = t27_next_field_start(page, size, start);
    if (p < 0) return false;
    int first = t27_after(p, size);
    if (t27_cell(page, p) == T27_US) {
        *cursor = first;
        page->mode = PAGE_FORMS_US;
    } else {
        *cursor = t27_field_last_cell(page, size, first);
        page->mode = PAGE_FORMS_GS;
    }
    return true;
}

// For example, from = 10 with an RS at 40 gives 39. With no RS the scan ends at size, giving size
// - 1. An RS at cell 0 gives 0.
int t27_before_next_rs(const struct_screen_buf* page, int size, int from) {
    int q = from < 0 ? 0 : from;
    while (q < size && t27_cell(page, q) != T27_RS)
        ++q;
    return q > 0 ? q - 1 : 0;
}

// Unlike t27_next_field_start, this returns an empty field's delimiter too.
int t27_first_field_start(const struct_screen_buf* page, int size) {
    for (int i = 0; (i = t27_next_control(page, i, size)) < size; ++i)
        if (t27_is_field_start(t27_cell(page, i))) return i;
    return -1;
}

int t27_field_kind_at(const struct_screen_buf* page, int position, int* opener) {
    int kind = FIELD_NONE;
    int at = -1;
    // Only control cells strictly before `position` count. The latest US or GS wins until an RS,
    // and other delimiters change nothing.
    for (int i = 0; (i = t27_next_control(page, i, position)) < position; ++i) {
        BYTE c = t27_cell(page, i);
        if (c == T27_US || c == T27_GS) {
            kind = c == T27_US ? FIELD_US : FIELD_GS;
            at = i;
        } else if (c == T27_RS) {
            kind = FIELD_NONE;
            at = -1;
        }
    }
    if (t27_cell(page, position) == T27_RS) {
        kind = FIELD_NONE;
        at = -1;
    }
    if (opener) *opener = at;
    return kind;
}

void t27_erase_field(struct_screen_buf* page, const t27_geometry& g, int cursor, bool forms) {
    // For example, with 80 columns and cursor 165, rowEnd is 165 - 5 + 80 = 240.
    int rowEnd = cursor - cursor % g.cols + g.cols; // one past the cursor's row
    if (!forms) {
        t27_blank(page, cursor, rowEnd);
        return;
    }
    int opener = -1;
    int kind = t27_field_kind_at(page, cursor, &opener);
    if (kind == FIELD_NONE) return;
    // A GS field is blanked from its first cell, a US field only from the cursor. Either stops at
    // a delimiter or the row end, and outside a field nothing changes.
    int from = kind == FIELD_GS ? opener + 1 : cursor;
    for (int i = from; i < rowEnd && !t27_is_delimiter(t27_cell(page, i)); ++i)
        page->screen[i] = ' ';
}

void t27_blank_fields(struct_screen_buf* page, int size, int from, bool open) {
    // Blank, stretch by stretch, what lies in a field; only a control character can open or close one.
    for (int i = from < 0 ? 0 : from; i < size;) {
        int next = t27_next_control(page, i, size);
        if (open) t27_blank(page, i, next);
        if (next >= size) break;
        BYTE c = t27_cell(page, next);
        // US and GS stay on the page. Any other control cell inside an open field, an FS included,
        // is blanked.
        if (t27_is_field_start(c))
            open = true;
        else if (c == T27_RS)
            open = false;
        else if (open)
            page->screen[next] = ' ';
        i = next + 1;
    }
}

void t27_convert_alt_delimiters(const struct_station* st, struct_screen_buf* page, int size) {
    if (!st->altDelimiters) return;
    // The alternate characters are translated from EBCDIC before searching.
    BYTE forUs = Ebc2Asc[g_altDelimChars[0]];
    BYTE forRs = Ebc2Asc[g_altDelimChars[1]];
    // Position by position in screen order, found a character at a time: a page is converted at every forms
    // order, and most of it holds neither character.
    char* cells = page->screen;
    char* end = cells + (size > 0 ? size : 0);
    auto next = [&](char* from, BYTE c) {
        char* hit = static_cast<char*>(std::memchr(from, c, static_cast<size_t>(end - from)));
        return hit ? hit : end;
    };
    char* us = next(cells, forUs);
    char* rs = next(cells, forRs);
    while (us < end || rs < end) {
        // Two memchr cursors are merged in screen order, and each hit is replaced and its cursor
        // moved past it. If both characters are equal, the cell becomes US and both cursors
        // advance.
        char* at = us < rs ? us : rs;
        BYTE c = static_cast<BYTE>(*at);
        *at = static_cast<char>(c == forUs ? T27_US : T27_RS);
        if (us == at) us = next(at + 1, forUs);
        if (rs == at) rs = next(at + 1, forRs);
    }
}
