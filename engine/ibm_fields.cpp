// Field searches on the IBM screen, for the cursor functions, typing and the interpreters.
#include "engine.h"

#include <cstdint>
#include <cstring>

namespace {
bool is_attr(const struct_screen_buf* screen, int position) {
    return (static_cast<BYTE>(screen->screen[position]) & IBM_ATTR) != 0;
}

bool is_input_attr(const struct_screen_buf* screen, int position) {
    BYTE b = static_cast<BYTE>(screen->screen[position]);
    return (b & IBM_ATTR) && !(b & IBM_ATTR_PROTECTED);
}

bool is_5250(const struct_conn* conn) {
    return GetTermType(conn->slot) == TT_IBM5250;
}

void mark_modified(struct_screen_buf* screen, int attr) {
    screen->screen[attr] = static_cast<char>(static_cast<BYTE>(screen->screen[attr]) | IBM_ATTR_MODIFIED);
}

unsigned short field_word(const struct_screen_buf* screen, int position) {
    return static_cast<unsigned short>(screen->ibmAttrs[position]);
}

// A 3270 input field directly followed by another attribute has no position to take the cursor.
bool has_position(const struct_screen_buf* screen, int attr, int size) {
    return !is_attr(screen, attr + 1 < size ? attr + 1 : 0);
}

// An input field the cursor may go to: a 5250 bypass field refuses typing, and a 3270 field without a
// position has none to take it, so both are passed over.
bool is_cursor_field(const struct_screen_buf* screen, bool is5250, int position, int size) {
    return is_input_attr(screen, position) &&
           (is5250 ? !(field_word(screen, position) & IBM_FW_BYPASS) : has_position(screen, position, size));
}
} // namespace

int ibm_next_attr(const struct_screen_buf* screen, int from, int end) {
    const BYTE* cells = reinterpret_cast<const BYTE*>(screen->screen);
    int p = from < 0 ? 0 : from;
    for (uint64_t w; p + 8 <= end; p += 8) {
        std::memcpy(&w, cells + p, 8);
        if (w & 0x8080808080808080ull) break;
    }
    while (p < end && !(cells[p] & IBM_ATTR))
        ++p;
    return p < end ? p : end;
}

int ibm_prev_attr(const struct_screen_buf* screen, int from) {
    const BYTE* cells = reinterpret_cast<const BYTE*>(screen->screen);
    int p = from;
    for (uint64_t w; p >= 7; p -= 8) {
        std::memcpy(&w, cells + p - 7, 8);
        if (w & 0x8080808080808080ull) break;
    }
    while (p >= 0 && !(cells[p] & IBM_ATTR))
        --p;
    return p;
}

int ibm_find_first_input_field(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return -1;
    if (!screen->ibm.formatted) return size - 1;
    bool is5250 = is_5250(conn);
    if (is_cursor_field(screen, is5250, size - 1, size)) return size - 1;
    for (int p = ibm_next_attr(screen, 0, size - 1); p < size - 1; p = ibm_next_attr(screen, p + 1, size - 1))
        if (is_cursor_field(screen, is5250, p, size)) return p;
    return -1;
}

int ibm_find_next_input_field(struct_conn* conn, struct_screen_buf* screen, int position) {
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return -1;
    bool is5250 = is_5250(conn);
    for (int p = ibm_next_attr(screen, position, size - 1); p <= size - 2;
         p = ibm_next_attr(screen, p + 1, size - 1))
        if (is_cursor_field(screen, is5250, p, size)) return p;
    return -1;
}

int ibm_find_field_attr(struct_conn* conn, struct_screen_buf* screen, int position) {
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return -1;
    // A 3270 screen without attributes says so, which spares a key the search on an unformatted screen.
    if (!screen->ibm.formatted && !is_5250(conn)) return -1;
    int attr = ibm_prev_attr(screen, position < size ? position : size - 1);
    // A 3270 field runs on from the last attribute over position 0 up to the first one.
    if (attr < 0 && !is_5250(conn)) attr = ibm_prev_attr(screen, size - 1);
    return attr;
}

int GetIBMFieldStart(int slot, int position) {
    struct_conn* conn = ConnForStation(slot);
    struct_screen_buf* screen = LoadIBMScreen(slot);
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return -1;
    int attr = ibm_find_field_attr(conn, screen, position);
    if (attr < 0) return -1;
    if (is_5250(conn) && (field_word(screen, attr) & IBM_FW_BYPASS)) return -1;
    return (attr + 1) % size;
}

int ibm_next_input_field(struct_conn* conn, struct_screen_buf* screen, int position) {
    int attr = ibm_find_next_input_field(conn, screen, position);
    if (attr < 0) attr = ibm_find_first_input_field(conn, screen);
    return attr < 0 ? 0 : attr;
}

namespace {
// Back-Tab on a 3270 screen: going back from the attribute of the cursor's field, wrapping, the nearest field
// with a position; so from an input field the one before it, and that field itself only a whole round on.
// Without any such field the cursor stays.
int prev_3270_input_field(struct_conn* conn, struct_screen_buf* screen, int position, int size) {
    if (position < 0 || position >= size) position = 0;
    int own = ibm_find_field_attr(conn, screen, position);
    if (own < 0) return position;
    int from = own > 0 ? own - 1 : size - 1;
    for (int p = ibm_prev_attr(screen, from); p >= 0; p = ibm_prev_attr(screen, p - 1))
        if (is_cursor_field(screen, false, p, size)) return (p + 1) % size;
    for (int p = ibm_prev_attr(screen, size - 1); p > from; p = ibm_prev_attr(screen, p - 1))
        if (is_cursor_field(screen, false, p, size)) return (p + 1) % size;
    return position;
}
} // namespace

int ibm_prev_input_field(struct_conn* conn, struct_screen_buf* screen, int position) {
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return position;
    if (!is_5250(conn)) return prev_3270_input_field(conn, screen, position, size);
    // Inside an input field the first input attribute met going back is the field's own, so the second is
    // the one before it; on protected text the first one met is already the field before the cursor.
    // Position 0 counts: a screen often starts with a field attribute there.
    int own = ibm_prev_attr(screen, position < size ? position : size - 1);
    int wanted = own >= 0 && !is_input_attr(screen, own) ? 1 : 2;
    int met = 0;
    for (int p = own; p >= 0; p = ibm_prev_attr(screen, p - 1))
        if (is_input_attr(screen, p) && ++met == wanted) return (p + 1) % size;
    for (int p = ibm_prev_attr(screen, size - 2); p >= 0; p = ibm_prev_attr(screen, p - 1))
        if (is_input_attr(screen, p)) return p + 1;
    return position;
}

int ibm_find_field_end(struct_conn* conn, struct_screen_buf* screen, int position) {
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return size;
    if (is_5250(conn)) {
        int attr = ibm_find_field_attr(conn, screen, position);
        if (attr < 0) return size;
        return attr + (field_word(screen, attr) & IBM_FW_LENGTH) + 1;
    }
    for (int p = position < 0 ? 0 : position; p < size; ++p)
        if (is_attr(screen, p)) return p;
    return size;
}

namespace {
// Without attributes the screen is one field, erased from the cursor to its end. Otherwise only an input
// field is erased, from the cursor to its end (over position 0 when it wraps), and its modified bit tells
// the host; on protected text or an attribute nothing changes.
void erase_3270_to_end_of_field(struct_conn* conn, struct_screen_buf* screen, int cursor, int size) {
    if (!screen->ibm.formatted) {
        for (int p = cursor; p < size && !is_attr(screen, p); ++p)
            screen->screen[p] = 0;
        return;
    }
    int attr = ibm_find_field_attr(conn, screen, cursor);
    if (attr < 0 || attr == cursor || !is_input_attr(screen, attr)) return;
    for (int p = cursor; !is_attr(screen, p); p = p + 1 < size ? p + 1 : 0)
        screen->screen[p] = 0;
    mark_modified(screen, attr);
}
} // namespace

void ibm_erase_to_end_of_field(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return;
    int cursor = ibm_cursor(screen, size);
    if (!is_5250(conn)) {
        erase_3270_to_end_of_field(conn, screen, cursor, size);
        return;
    }
    int attr = ibm_find_field_attr(conn, screen, cursor);
    if (attr < 0) return;
    unsigned short word = field_word(screen, attr);
    int last = attr + (word & IBM_FW_LENGTH);
    if (last >= size) last = size - 1;
    char fill = (word & IBM_FW_BLANK_FILL) ? ' ' : 0;
    // A field word longer than the field never lets the erase run over the next attribute.
    for (int p = cursor > attr ? cursor : attr + 1; p <= last && !is_attr(screen, p); ++p)
        screen->screen[p] = fill;
    mark_modified(screen, attr);
}
