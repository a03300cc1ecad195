// Typing into a T27 page: unformatted pages take text anywhere, forms pages only inside unprotected US and
// GS fields; insert mode, field advance, Tab, Return, Backspace and Delete Character.
#include "t27_page.h"

#include <cstring>

namespace {

// Byte values of the control keys the typing paths handle; any other byte is placed as text.
constexpr int BACKSPACE = 8, TAB = 9, LINE_FEED = 10, RETURN = 13, RUBOUT = 127;

// Attribute and delimiter cells; when one is typed over, unformatted_char repaints the whole page
// instead of one cell.
bool is_code_cell(BYTE c) {
    return c == T27_REVERSE || c == T27_UNDERLINE || c == T27_END_ATTRIBUTES || c == T27_BLINK ||
           c == T27_SECURE || c == T27_BRIGHT || t27_is_delimiter(c);
}

// Attributes other than T27_END_ATTRIBUTES and T27_SECURE; us_field_overwrite extends its repaint
// when one of these is typed over.
bool is_start_attribute(BYTE c) {
    return c == T27_REVERSE || c == T27_UNDERLINE || c == T27_BLINK || c == T27_BRIGHT;
}

// Cells from..to-1 move right one cell: the character at to-1 is lost, `from` keeps its old character.
void shift_right(struct_screen_buf* page, int from, int to) {
    // With from 10 and to 14, cells 10 to 12 move to 11 to 13. A range shorter than two cells is
    // left alone.
    if (to - from > 1)
        std::memmove(page->screen + from + 1, page->screen + from, static_cast<size_t>(to - from - 1));
}

// Cells from+1..to move left one cell: the character at `from` is lost.
void shift_left(struct_screen_buf* page, int from, int to) {
    // With from 10 and to 13, cells 11 to 13 are copied to 10 to 12. Cell 13 keeps its old
    // character for the caller to overwrite.
    if (to > from) std::memmove(page->screen + from, page->screen + from + 1, static_cast<size_t>(to - from));
}

int first_delimiter_from(const struct_screen_buf* page, int size, int from) {
    // The result is from itself when that cell is a delimiter, and size when no delimiter follows.
    int e = from;
    while (e < size && !t27_is_delimiter(t27_cell(page, e)))
        ++e;
    return e;
}

// Whether the cursor lies in an unprotected field; the page mode follows the field's delimiter.
struct protection {
    // The walk starts out protected, so cells before the first field opener cannot be typed over.
    bool isProtected = true;
    // Set by a SECURE code earlier on the cursor's row. It is cleared at each row start, at RS and
    // at END_ATTRIBUTES, and it makes gs_field_char repaint the whole page.
    bool secureSeen = false;
};

protection protection_walk(struct_screen_buf* page, int cols, int cursor) {
    protection p;
    // The walk runs from the page start through the cursor. An opener before the cursor unprotects
    // and rewrites page->mode, and forms_char relies on that mode to choose between GS and US
    // typing. An RS, even one under the cursor, protects again.
    for (int i = 0; i <= cursor; ++i) {
        if (i % cols == 0) p.secureSeen = false;
        BYTE c = t27_cell(page, i);
        if (i < cursor && t27_is_field_start(c)) {
            p.isProtected = false;
            page->mode = c == T27_US ? PAGE_FORMS_US : PAGE_FORMS_GS;
        } else if (c == T27_RS) {
            p.isProtected = true;
            p.secureSeen = false;
        } else if (c == T27_END_ATTRIBUTES) {
            p.secureSeen = false;
        } else if (c == T27_SECURE && i < cursor) {
            p.secureSeen = true;
        }
    }
    return p;
}

// Tab and Return move on; the result tells what to repaint.
int moved_range(const t27_geometry& g, int before, int after) {
    // A cursor that wrapped back towards the start gives no forward span, so the whole page is
    // repainted.
    return after > before ? t27_range(before, after) : t27_whole(g);
}

int unformatted_char(t27_view& v, int ch) {
    struct_screen_buf* page = v.page;
    const int size = v.g.size, cols = v.g.cols;
    int cursor = t27_page_cursor(page, size);
    switch (ch) {
    case BACKSPACE:
    case RUBOUT:
        page->insertMode = 0;
        // Backspace and Rubout wrap from 0 to the last cell.
        page->cursor = static_cast<short>(cursor == 0 ? size - 1 : cursor - 1);
        return t27_whole(v.g);
    case TAB: {
        page->insertMode = 0;
        // The next multiple of 8 is the next tab stop: 13 goes to 16, and 1915 on a 1920-cell page
        // wraps to 0.
        int next = (cursor / 8 + 1) * 8;
        page->cursor = static_cast<short>(next >= size ? 0 : next);
        return moved_range(v.g, cursor, page->cursor);
    }
    case RETURN: {
        page->insertMode = 0;
        int next = (cursor / cols + 1) * cols;
        page->cursor = static_cast<short>(next >= size ? 0 : next);
        return moved_range(v.g, cursor, page->cursor);
    }
    case LINE_FEED: return t27_whole(v.g);
    default: break;
    }
    v.conn->keyChangedScreen = 1;
    int column = cursor % cols;
    int rowEnd = cursor - column + cols; // one past the cursor's row
    if (page->insertMode) {
        // Before the last column the rest of the row shifts right and its last cell is lost. In
        // the last column the character is placed, then the next row shifts right, its first cell
        // is blanked, and the cursor goes there.
        if (column < cols - 1) {
            shift_right(page, cursor, rowEnd);
            page->screen[cursor] = static_cast<char>(ch);
            page->cursor = static_cast<short>(cursor + 1);
        } else {
            page->screen[cursor] = static_cast<char>(ch);
            int next = t27_after(cursor, size);
            shift_right(page, next, next + cols);
            page->screen[next] = ' ';
            page->cursor = static_cast<short>(next);
        }
        return t27_whole(v.g);
    }
    // The check comes before the write, because the write replaces the code that decides whether
    // the whole page is repainted.
    bool code = is_code_cell(t27_cell(page, cursor));
    page->screen[cursor] = static_cast<char>(ch);
    page->cursor = static_cast<short>(t27_after(cursor, size));
    return code ? t27_whole(v.g) : t27_range(cursor, cursor);
}

// A GS field takes characters only on its last cell; the text moves left to make room.
int gs_field_char(t27_view& v, int cursor, int ch, bool secure) {
    struct_screen_buf* page = v.page;
    int after = cursor + 1;
    // Only the field's last cell, followed by a delimiter or the page end, takes a character;
    // anywhere else nothing is written.
    if (after < v.g.size && !t27_is_delimiter(t27_cell(page, after))) return t27_whole(v.g);
    page->insertMode = 0;
    int opener = cursor - 1;
    // With no GS before the cursor, opener ends at -1 and the field is taken to start at cell 0.
    while (opener >= 0 && t27_cell(page, opener) != T27_GS)
        --opener;
    int first = opener + 1;
    // With a GS at 100 and the cursor at 105, cells 102 to 105 move to 101 to 104 and the
    // character lands at 105. The cursor does not move.
    shift_left(page, first, cursor);
    page->screen[cursor] = static_cast<char>(ch);
    return secure ? t27_whole(v.g) : t27_range(first, cursor);
}

int us_field_insert(t27_view& v, int cursor, int ch) {
    struct_screen_buf* page = v.page;
    const int size = v.g.size;
    int e = first_delimiter_from(page, size, cursor);
    // The character goes in at the cursor and pushes the rest of the field right, so the field's
    // last cell is lost. The cursor then moves on by one cell.
    shift_right(page, cursor, e);
    page->screen[cursor] = static_cast<char>(ch);
    int result = t27_range(cursor, e - 1);
    int next = cursor + 1;
    page->cursor = static_cast<short>(next >= size ? 0 : next);
    if (next < size && !t27_is_delimiter(t27_cell(page, next))) return result;
    // The text reached the field's end: it flows on into the next field.
    goto_next_field(v.station, cursor);
    if (page->mode == PAGE_FORMS_GS) {
        page->insertMode = 0;
        return result;
    }
    int c = t27_page_cursor(page, size);
    if (t27_is_delimiter(t27_cell(page, c))) return result;
    // The search came round to the field just left (the page's only field): shifting it would push out
    // the character just typed.
    int d = first_delimiter_from(page, size, c);
    if (c <= cursor && cursor < d) return result;
    shift_right(page, c, d);
    page->screen[c] = ' ';
    return t27_range(c, d - 1);
}

// A typed start attribute extends the repaint through the next END_ATTRIBUTES or RS. When the next
// cell is a GS, FS or US, the cursor moves to the next field from there. An RS is stepped over
// before that search, and at the page end the search starts from the typed cell.
int us_field_overwrite(t27_view& v, int cursor, int ch) {
    struct_screen_buf* page = v.page;
    const int size = v.g.size;
    bool attribute = is_start_attribute(t27_cell(page, cursor));
    page->screen[cursor] = static_cast<char>(ch);
    int next = cursor + 1;
    int result = t27_range(cursor, cursor);
    if (attribute) {
        int r = next;
        while (r < size && t27_cell(page, r) != T27_END_ATTRIBUTES && t27_cell(page, r) != T27_RS)
            ++r;
        result = t27_range(cursor, r);
    }
    if (next >= size) {
        page->cursor = 0;
        goto_next_field(v.station, cursor);
        return result;
    }
    page->cursor = static_cast<short>(next);
    BYTE c = t27_cell(page, next);
    if (c == T27_GS || c == T27_FS || c == T27_US)
        goto_next_field(v.station, next);
    else if (c == T27_RS)
        goto_next_field(v.station, next + 1 >= size ? 0 : next + 1);
    return result;
}

int forms_char(t27_view& v, int ch) {
    struct_screen_buf* page = v.page;
    const int size = v.g.size, cols = v.g.cols;
    int cursor = t27_page_cursor(page, size);
    switch (ch) {
    case TAB:
        page->insertMode = 0;
        goto_next_field(v.station, cursor);
        return t27_whole(v.g);
    case BACKSPACE:
    case RUBOUT: {
        page->insertMode = 0;
        // When the cell before is an FS, US or GS, the cursor stays put, because the cell after
        // that code is the cursor itself. With a US at 100 and the cursor at 101, it stays at 101.
        int back = cursor == 0 ? size - 1 : cursor - 1;
        BYTE c = t27_cell(page, back);
        if (c == T27_FS || c == T27_US || c == T27_GS) {
            page->cursor = static_cast<short>(t27_after(back, size));
            return t27_whole(v.g);
        }
        page->cursor = static_cast<short>(back);
        return t27_range(back, back + 1);
    }
    case RETURN: {
        page->insertMode = 0;
        int next = (cursor / cols + 1) * cols; // the page end after the last row
        goto_next_field(v.station, next >= size ? 0 : next);
        return t27_whole(v.g);
    }
    case LINE_FEED: return t27_whole(v.g);
    default: break;
    }
    v.conn->keyChangedScreen = 1;
    protection p = protection_walk(page, cols, cursor);
    // Nothing is written on a protected cell or on a delimiter; the page is repainted whole.
    if (p.isProtected || t27_is_delimiter(t27_cell(page, cursor))) return t27_whole(v.g);
    if (page->mode == PAGE_FORMS_GS) return gs_field_char(v, cursor, ch, p.secureSeen);
    return page->insertMode ? us_field_insert(v, cursor, ch) : us_field_overwrite(v, cursor, ch);
}

} // namespace

int EnterChar(struct_conn* conn, int character) {
    if (!conn) return 0;
    // IBM stations go entirely to ibm_enter_char. On T27 any byte, control keys included, clears
    // receive mode, and only the low 8 bits of the character are used.
    if (station_is_ibm(conn->slot)) return ibm_enter_char(conn, character);
    struct_station* st = StationFor(conn->slot);
    if (st) st->determinedPage = 0;
    t27_view v;
    if (!t27_current(conn, &v)) return 0;
    int ch = character & 0xFF;
    return t27_is_unformatted(v.page) ? unformatted_char(v, ch) : forms_char(v, ch);
}

int DoTab(struct_conn* conn) {
    // Tab is typed as a character, so the cursor moves as it does for a typed Tab; the cursor is
    // read back afterwards.
    EnterChar(conn, TAB);
    return GetScreenCursor(conn ? conn->slot : 0);
}

int DeleteChar(struct_conn* conn) {
    t27_view v;
    if (!t27_current(conn, &v)) return 0;
    struct_screen_buf* page = v.page;
    const int size = v.g.size, cols = v.g.cols;
    // Delete Character is a T27 function; an IBM screen is left as it is.
    if (station_is_ibm(v.station)) return t27_whole(v.g);
    int cursor = t27_page_cursor(page, size);
    // On an unformatted page the cell under the cursor is removed and the rest of the row closes
    // up. With 80 columns and the cursor at 85, cells 86 to 159 move to 85 to 158 and 159 is
    // blanked.
    if (t27_is_unformatted(page)) {
        int rowLast = cursor - cursor % cols + cols - 1;
        shift_left(page, cursor, rowLast);
        page->screen[rowLast] = ' ';
        return t27_range(rowLast, rowLast + 1);
    }
    protection p = protection_walk(page, cols, cursor);
    // A delimiter under the cursor stays: deleting it would merge two fields.
    if (p.isProtected || t27_is_delimiter(t27_cell(page, cursor))) return t27_whole(v.g);
    // A GS field keeps its text against its end: the cells before the cursor move right over it.
    // With a GS at 100 and the cursor at 104, cells 101 to 103 move to 102 to 104 and 101 becomes
    // a space.
    if (page->mode == PAGE_FORMS_GS) {
        int opener = cursor - 1;
        while (opener >= 0 && t27_cell(page, opener) != T27_GS)
            --opener;
        int first = opener + 1;
        shift_right(page, first, cursor + 1);
        page->screen[first] = ' ';
        return t27_range(cursor, first);
    }
    int last = cursor;
    // In a US field the last cell is the one before the next delimiter, or the page's last cell.
    // The rest of the field moves left over the cursor, and that last cell is blanked.
    while (last + 1 < size && !t27_is_delimiter(t27_cell(page, last + 1)))
        ++last;
    shift_left(page, cursor, last);
    page->screen[last] = ' ';
    return t27_range(cursor, last);
}
