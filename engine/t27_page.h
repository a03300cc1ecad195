// Cell and field helpers that the T27 interpreter, terminal operations, typing and transmit share.
// Internal to the engine; other folders use engine.h.
#pragma once
#include <cstring>

#include "engine.h"

enum : int {
    FIELD_NONE = 0,
    FIELD_US = PAGE_FORMS_US,
    FIELD_GS = PAGE_FORMS_GS,
};

// A connection's page geometry; every position below is checked against `size`.
struct t27_geometry {
    int cols;
    int rows;
    int size;
};

// The geometry of a connection; false when it describes no usable page.
bool t27_geometry_of(const struct_conn* conn, t27_geometry* out);

// A station's current page with its connection and geometry.
struct t27_view {
    int station;
    struct_conn* conn;
    struct_station* st;
    struct_screen_buf* page;
    t27_geometry g;
};

// False when the station, its connection, its current page or a usable geometry is missing.
bool t27_current(int station, t27_view* out);
bool t27_current(struct_conn* conn, t27_view* out);

// The page buffer of a station's page, created from the pool when the page has none yet.
struct_screen_buf* t27_page_or_create(int station, int page);

// 3270 and 5250 stations use the IBM screen routines; every other station is treated as T27.
inline bool station_is_ibm(int station) {
    int type = GetTermType(station);
    return type == TT_IBM3270 || type == TT_IBM5250;
}

inline BYTE t27_cell(const struct_screen_buf* page, int position) {
    return static_cast<BYTE>(page->screen[position]);
}
inline bool t27_is_delimiter(BYTE c) {
    return c >= T27_FS && c <= T27_US;
}
inline bool t27_is_field_start(BYTE c) {
    return c == T27_US || c == T27_GS;
}
inline bool t27_is_unformatted(const struct_screen_buf* page) {
    return (page->mode & PAGE_UNFORMATTED) != 0;
}
// The cell after a position, wrapping from the last cell of the page to cell 0.
inline int t27_after(int position, int size) {
    return position + 1 >= size ? 0 : position + 1;
}
// The page's cursor, or 0 when it lies outside the page.
inline int t27_page_cursor(const struct_screen_buf* page, int size) {
    int cursor = page->cursor;
    return cursor >= 0 && cursor < size ? cursor : 0;
}
inline int t27_whole(const t27_geometry& g) {
    return g.size - 1;
}
inline int t27_range(int first, int last) {
    return static_cast<int>((static_cast<unsigned>(first) << 16) | (static_cast<unsigned>(last) & 0xFFFF));
}
inline void t27_blank(struct_screen_buf* page, int from, int to) {
    if (to > from) std::memset(page->screen + from, ' ', static_cast<size_t>(to - from));
}

// Moves `length` bytes from `from` to `to`, the two ranges overlapping, through a copy: under the address
// sanitizer an overlapping move goes byte by byte, two copies do not.
inline void t27_move(char* to, const char* from, int length) {
    char copy[MAX_SCREEN_SIZE];
    if (length <= 0) return;
    if (length > MAX_SCREEN_SIZE) {
        std::memmove(to, from, static_cast<size_t>(length));
        return;
    }
    std::memcpy(copy, from, static_cast<size_t>(length));
    std::memcpy(to, copy, static_cast<size_t>(length));
}

// The first position in [from, end) holding a control character (below 0x20; every delimiter is one), or
// end. Text is skipped eight cells at a time: page-wide scans run for every escape sequence.
int t27_next_control(const struct_screen_buf* page, int from, int end);

// The last cell of a field whose first cell is given: the cell before the next delimiter, or the page's
// last cell.
int t27_field_last_cell(const struct_screen_buf* page, int size, int first);

// The first US or GS from the start cell itself, wrapping once round the page, whose next cell is no
// delimiter (an empty field is passed over); -1 when the page has none.
int t27_next_field_start(const struct_screen_buf* page, int size, int start);

// Forward search for the next field, from the start cell itself, wrapping once round the page. A US or GS
// followed by a delimiter (an empty field) is passed over. Found: the cursor goes to the field's entry cell
// (after a US, the last cell of a GS field) and the page mode follows the delimiter.
bool t27_next_field(struct_screen_buf* page, int size, int start, int* cursor);

// The cell before the first RS at or after `from`, the page's last cell when none follows; never below 0.
int t27_before_next_rs(const struct_screen_buf* page, int size, int from);

// The first US or GS of the page, or -1.
int t27_first_field_start(const struct_screen_buf* page, int size);

// The kind of field a position lies in, from the cells before it: a US or GS opens one, an RS closes it; an
// RS at the position itself means none. The opening delimiter's position goes to `opener` (-1 for none).
int t27_field_kind_at(const struct_screen_buf* page, int position, int* opener);

// Erase to end of line, or in forms to the end of the field within the cursor's row.
void t27_erase_field(struct_screen_buf* page, const t27_geometry& g, int cursor, bool forms);

// Blanks every cell inside a field (a US or GS opens one, an RS closes it) from `from` to the page end.
void t27_blank_fields(struct_screen_buf* page, int size, int from, bool open);

// With the alternate delimiters on, the characters standing for US and RS become them.
void t27_convert_alt_delimiters(const struct_station* st, struct_screen_buf* page, int size);
