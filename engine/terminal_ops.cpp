// Terminal operations on a station's current page: the function-code dispatcher, cursor and field
// searches, erasing, line insert and delete, clear and blank, forms, insert, receive and autoflip modes,
// page stepping and the accessors.
#include "t27_page.h"

#include <cstring>

// Zero for either dimension keeps the connection's present value, so a caller can change just one
// of them. The function returns 1 when the size is taken. It returns 0, leaving the connection
// untouched, when the size is refused. For example, 80 and 0 on a 24-row connection gives 80 by 24
// with screenSize 1920, provided 1920 is below MAX_SCREEN_SIZE.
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
    // The value is truncated to a byte, and an unknown station is ignored.
    if (st) st->autoflipToLocal = static_cast<BYTE>(value);
}

// ----- accessors -----

int GetPageNumber(struct_conn* conn) {
    // Pages are held zero-based but reported one-based, since currentPage is a byte and never
    // negative; a result of 0 can only mean there is no connection or station.
    struct_station* st = conn ? StationFor(conn->slot) : nullptr;
    return st ? st->currentPage + 1 : 0;
}

void SetScreenCursor(int station, int position) {
    t27_view v;
    // A position outside the current page's cell range is dropped rather than clamped, so the
    // cursor keeps its old cell.
    if (t27_current(station, &v) && position >= 0 && position < v.g.size)
        v.page->cursor = static_cast<short>(position);
}

void SetPagePos(struct_conn* conn, int position) {
    if (conn) SetScreenCursor(conn->slot, position);
}

int GetScreenCursor(int station) {
    t27_view v;
    // A cursor on the top-left cell and a station with no current page both read as 0.
    return t27_current(station, &v) ? v.page->cursor : 0;
}

void SetPageMode(int station, int mode) {
    t27_view v;
    if (t27_current(station, &v)) v.page->mode = static_cast<BYTE>(mode);
}

int IsFormsMode(int station) {
    struct_station* st = StationFor(station);
    struct_screen_buf* page = st ? PageBuffer(station, st->currentPage) : nullptr;
    // Any mode other than PAGE_UNFORMATTED counts as forms, so US and GS forms pages both give 1;
    // a missing station or page reads as unformatted.
    return page && page->mode != PAGE_UNFORMATTED ? 1 : 0;
}

int GetInsertMode(int station) {
    struct_station* st = StationFor(station);
    struct_screen_buf* page = st ? PageBuffer(station, st->currentPage) : nullptr;
    return page ? page->insertMode : 0;
}

// Unlike GetInsertMode, this takes a connection and uses its slot as the station.
void SetInsertMode(struct_conn* conn, int value) {
    struct_station* st = conn ? StationFor(conn->slot) : nullptr;
    struct_screen_buf* page = st ? PageBuffer(conn->slot, st->currentPage) : nullptr;
    if (page) page->insertMode = static_cast<BYTE>(value);
}

BYTE GetReceiveMode(int station) {
    struct_station* st = StationFor(station);
    // Receive mode is reported as the station's determinedPage byte, which is the value
    // SetReceiveMode clears.
    return st ? st->determinedPage : 0;
}

void SetReceiveMode(int station, int on) {
    struct_station* st = StationFor(station);
    if (!st) return;
    // Turning receive mode on hands the current page to em_determine_page; turning it off only
    // zeroes determinedPage.
    if (on)
        em_determine_page(station, st->currentPage);
    else
        st->determinedPage = 0;
}

BYTE GetAutoflipToLocal(int station) {
    struct_station* st = StationFor(station);
    return st ? st->autoflipToLocal : 0;
}

void SplitScreenPos(struct_conn* conn, int position, int* column, int* row) {
    // Falls back to 80 columns when there is no connection or its width is not positive, which
    // keeps the division defined. Position 165 on 80 columns gives column 5 and row 2, both
    // zero-based.
    int cols = conn && conn->cols > 0 ? conn->cols : 80;
    if (column) *column = position % cols;
    if (row) *row = position / cols;
}

int IsFieldDelimiter(int byte) {
    // Any byte in the range from T27_FS through T27_US counts, so the codes between them need no
    // separate tests.
    return byte >= T27_FS && byte <= T27_US ? 1 : 0;
}

int em_check_for_end(struct_screen_buf* page, int position) {
    // A position off the page counts as an end, so a forward scan stops at the boundary as it
    // would at a delimiter; the bound is SCREEN_CELLS, not the connection's screen size.
    if (!page || position < 0 || position >= SCREEN_CELLS) return 1;
    return IsFieldDelimiter(t27_cell(page, position));
}

// ----- the function-code dispatcher -----

namespace {

// Codes that only some IBM families offer; 1 tells the caller that nothing was done.
int ibm_key_if(int station, bool offered, int key) {
    if (!offered) return 1;
    SendIBMKey(station, key);
    return 0;
}

// Runs op on the screen from LoadIBMScreen only for a 5250 station; any other type gets 1, which
// DoKey passes back as its result.
int ibm5250_screen_op(int station, struct_conn* conn, void (*op)(struct_conn*, struct_screen_buf*)) {
    if (GetTermType(station) != TT_IBM5250) return 1;
    op(conn, LoadIBMScreen(station));
    return 0;
}

} // namespace

// Maps a terminal function code onto a local edit or an IBM key for the station. It returns 0 when
// the code was handled or was not known, and 1 when an IBM-only function does not fit the
// station's family. TF_XMIT_LINE is the exception and returns what StampAndTransmitLine gives.
int DoKey(int station, int code) {
    struct_conn* conn = ConnForStation(station);
    if (!conn) return 0;
    // Activity is stamped before the code is looked at, so even an invalid code counts as
    // activity.
    StampConnActivity(conn);
    int type = GetTermType(station);
    int result = 0;
    switch (code) {
    case TF_HOME: HomeCursor(station); break;
    case TF_TAB: DoTab(conn); break;
    case TF_ERASE_END_LINE: EraseToEndOfField(conn); break;
    case TF_SPECIFY: SendSpecify(conn); break;
    case TF_XMIT: TransmitScreen(conn); break;
    case TF_XMIT_LINE: result = StampAndTransmitLine(conn); break;
    // Clear Screen goes out as an IBM key with no terminal-type check, unlike PA, Help and Roll.
    case TF_CLEAR_SCREEN: SendIBMKey(station, 28); break;
    case TF_BACK_TAB: BackTab(conn); break;
    case TF_ERASE_END_PAGE: EraseToEndOfPage(conn); break;
    case TF_BLANK_SCREEN: BlankScreen(conn); break;
    case TF_PA01:
    case TF_PA02:
    // PA1 to PA3 are sent only to 3270 stations, and their key number is the code less 30, as for
    // the PF keys below.
    case TF_PA03: result = ibm_key_if(station, type == TT_IBM3270, code - 30); break;
    case TF_ATTENTION: SendIBMKey(station, 30); break;
    // System Request goes to either family, with one key number for 3270 and another for every
    // other type.
    case TF_SYSTEM_REQUEST: SendIBMKey(station, type == TT_IBM3270 ? 31 : 71); break;
    case TF_HELP: result = ibm_key_if(station, type == TT_IBM5250, 61); break;
    case TF_ROLL_UP: result = ibm_key_if(station, type == TT_IBM5250, 68); break;
    case TF_ROLL_DOWN: result = ibm_key_if(station, type == TT_IBM5250, 67); break;
    case TF_END_OF_LINE: SetPagePos(conn, find_end_of_line(conn)); break;
    case TF_FIELD_EXIT: result = ibm5250_screen_op(station, conn, ibm5250_field_exit); break;
    case TF_RESET: result = ibm5250_screen_op(station, conn, ibm5250_reset); break;
    default:
        // PF1 to PF24 go to SendIBMKey whatever the terminal type; any other code is only logged,
        // and only when tracing is on.
        if (code >= TF_PF01 && code <= TF_PF24)
            SendIBMKey(station, code - 30);
        else if (conn->traceLevel)
            LogPrintf("conn %d called DoKey w/ invalid keycode %d", station, code);
        break;
    }
    // The flag is cleared after every code, whatever the handler did, so it never outlasts a DoKey
    // call.
    conn->keyChangedScreen = 0;
    return result;
}

// ----- pages -----

void SelectPage(int station, int page) {
    struct_station* st = StationFor(station);
    // t27_page_or_create must succeed before currentPage changes, so a page that cannot be had
    // leaves the station where it was. The connection's screen pointers are refreshed afterwards
    // to follow the new page.
    if (!st || !t27_page_or_create(station, page)) return;
    st->currentPage = static_cast<BYTE>(page);
    SetConnScreenPointers(ConnForStation(station));
}

void StepPage(struct_conn* conn, int step) {
    struct_station* st = conn ? StationFor(conn->slot) : nullptr;
    if (!st) return;
    // Any negative step goes back one page, and any other value, zero included, goes forward one.
    step = step < 0 ? -1 : 1;
    int page = st->currentPage;
    // The search checks each of the MAX_PAGES slots once, wrapping round, and the last check lands
    // on the current page again. With 4 slots and only pages 0 and 2 in use, stepping back from 0
    // checks 3, then 2, and selects 2.
    for (int n = 0; n < MAX_PAGES; ++n) {
        // Adding MAX_PAGES keeps the value non-negative before the modulo, for example when
        // stepping back from page 0.
        page = (page + step + MAX_PAGES) % MAX_PAGES;
        if (PageBuffer(conn->slot, page)) {
            SelectPage(conn->slot, page);
            return;
        }
    }
}

// ----- cursor and field searches -----

int find_home_pos(int station) {
    t27_view v;
    if (!t27_current(station, &v)) return 0;
    // The cursor is reset first, so an unformatted page homes to 0 and the forms search below
    // starts from the top.
    v.page->cursor = 0;
    if (station_is_ibm(station)) {
        int first = ibm_find_first_input_field(v.conn, v.page);
        // Home is the cell after the position ibm_find_first_input_field gives. A field at 159
        // homes to 160, while -1 or the last cell falls back to 0.
        int home = first < 0 || first + 1 >= v.g.size ? 0 : first + 1;
        v.page->cursor = static_cast<short>(home);
    } else if (IsFormsMode(station)) {
        goto_next_field(station, 0);
    }
    return v.page->cursor;
}

int HomeCursor(int station) {
    int home = find_home_pos(station);
    // Only T27 stations also leave receive mode on Home; the cursor is returned either way.
    if (!station_is_ibm(station)) SetReceiveMode(station, 0);
    return home;
}

int goto_next_field(int station, int start) {
    t27_view v;
    if (!t27_current(station, &v)) return 0;
    if (station_is_ibm(station)) {
        // On IBM the cursor goes to the cell after the found position. A result of -1 gives 0, and
        // a position past the page end also wraps to 0.
        int next = ibm_next_input_field(v.conn, v.page, start) + 1;
        v.page->cursor = static_cast<short>(next < 0 || next >= v.g.size ? 0 : next);
        return v.page->cursor;
    }
    int cursor = 0;
    // On T27 the cursor stays where it was when t27_next_field finds no field.
    if (t27_next_field(v.page, v.g.size, start, &cursor)) v.page->cursor = static_cast<short>(cursor);
    return v.page->cursor;
}

namespace {

// Going back from a cell, wrapping below 0, the first cell that holds one of the codes; -1 after a full
// round without one. With `filled`, only a US or GS that opens a field with a cell in it counts: an empty
// field cannot take the cursor, and the forward search from before it would pass it by.
int search_back(const struct_screen_buf* page, int size, int from, bool rs, bool filled = false) {
    int p = from;
    // At most size cells are checked, starting with `from` itself, so a page with none of the
    // codes ends the search with -1.
    for (int n = 0; n < size; ++n) {
        BYTE c = t27_cell(page, p);
        if (rs && c == T27_RS) return p;
        if (t27_is_field_start(c) && !(filled && t27_is_delimiter(t27_cell(page, t27_after(p, size)))))
            return p;
        p = p == 0 ? size - 1 : p - 1;
    }
    return -1;
}

int cell_before(int position, int size) {
    // Wraps 0 to the last cell, matching the wrap in search_back.
    return position == 0 ? size - 1 : position - 1;
}

} // namespace

void BackTab(struct_conn* conn) {
    t27_view v;
    if (!t27_current(conn, &v)) return;
    int cursor = t27_page_cursor(v.page, v.g.size);
    if (station_is_ibm(v.station)) {
        v.page->cursor = static_cast<short>(ibm_prev_input_field(conn, v.page, cursor));
        return;
    }
    // Insert mode is cleared only on T27 pages; IBM stations leave it all to ibm_prev_input_field.
    v.page->insertMode = 0;
    if (t27_is_unformatted(v.page)) {
        // Tab stops lie every 8 cells, and the cursor goes back to the previous stop. From 20 it
        // goes to 16 and from 16 to 8. From 0 it wraps to the last stop, 1912 on a 1920-cell page.
        if (cursor == 0)
            cursor = v.g.size - 1;
        else if (cursor % 8 == 0)
            --cursor;
        v.page->cursor = static_cast<short>(cursor - cursor % 8);
        return;
    }
    // Out of the field the cursor is in, then to the start of the field before it.
    int end = search_back(v.page, v.g.size, cursor, true);
    if (end < 0) return;
    // Searching from the cell before that end passes over the cursor's own field. goto_next_field
    // then starts its forward search from the cell just before the opener it finds.
    int start = search_back(v.page, v.g.size, cell_before(end, v.g.size), false, true);
    if (start < 0) return;
    goto_next_field(v.station, cell_before(start, v.g.size));
}

int GetT27FieldStart(int station, int position, int* kind) {
    // The function returns -1, with kind FIELD_NONE, off a forms page, out of range or outside a
    // field. In a US field it gives the cell after the opener.
    if (kind) *kind = FIELD_NONE;
    t27_view v;
    if (!t27_current(station, &v) || !IsFormsMode(station) || position < 0 || position >= v.g.size) return -1;
    int opener = -1;
    int found = t27_field_kind_at(v.page, position, &opener);
    if (kind) *kind = found;
    if (found == FIELD_US) return opener + 1;
    if (found == FIELD_GS) {
        // In a GS field the result is the last cell before the next delimiter or the page end, the
        // one cell where gs_field_char takes typing. A GS field whose text ends at 109, with a
        // delimiter at 110, gives 109 from any position in it.
        int d = position;
        while (d < v.g.size && !t27_is_delimiter(t27_cell(v.page, d)))
            ++d;
        return d - 1;
    }
    return -1;
}

int FindFieldAtCell(struct_conn* conn, int column, int row) {
    t27_view v;
    if (!t27_current(conn, &v)) return -1;
    // Column and row are one-based, so column 1, row 2 on 80 columns is position 80. The column is
    // checked on its own because an overlong column would otherwise spill into the next row.
    int position = (row - 1) * v.g.cols + column - 1;
    if (column < 1 || column > v.g.cols || position < 0 || position >= v.g.size) return -1;
    if (station_is_ibm(v.station)) return GetIBMFieldStart(v.station, position);
    int kind = 0;
    return GetT27FieldStart(v.station, position, &kind);
}

int FindFieldEnd(struct_conn* conn, int position) {
    t27_view v;
    // The result is the first delimiter at or after position, or the page size when none follows
    // or the page is unformatted. A negative position starts at 0, and no current page gives 0.
    if (!t27_current(conn, &v)) return 0;
    if (station_is_ibm(v.station)) return ibm_find_field_end(conn, v.page, position);
    if (t27_is_unformatted(v.page)) return v.g.size;
    for (int i = position < 0 ? 0 : position; i < v.g.size; ++i)
        if (t27_is_delimiter(t27_cell(v.page, i))) return i;
    return v.g.size;
}

int find_end_of_line(struct_conn* conn) {
    t27_view v;
    if (!t27_current(conn, &v)) return 0;
    int cursor = t27_page_cursor(v.page, v.g.size);
    // The result is the cell after the last non-blank cell of the cursor's row within its field.
    // With the cursor at 85 on 80 columns and the field ending at 200, the row runs 80 to 159.
    int rowStart = cursor - cursor % v.g.cols;
    int rowLast = rowStart + v.g.cols - 1;
    auto blank = [&](int p) { return v.page->screen[p] == ' ' || v.page->screen[p] == 0; };
    // Typing on an attribute is refused, so on a full field the cursor rests on its last character instead.
    auto off_attribute = [&](int p) {
        if (station_is_ibm(v.station))
            while (p > rowStart && (t27_cell(v.page, p) & IBM_ATTR))
                --p;
        return p;
    };
    int end = FindFieldEnd(conn, cursor);
    int p = end;
    // In that example a non-blank cell 159 is the answer. Otherwise the search backs over trailing
    // spaces and zero cells, down to 80 at most.
    if (end > rowLast) {
        if (!blank(rowLast)) return off_attribute(rowLast);
        p = rowLast;
    } else if (end < rowStart) {
        p = rowStart;
    }
    while (p > rowStart && blank(p - 1))
        --p;
    return off_attribute(p);
}

// ----- erasing -----

void em_erase_to_end_of_field(struct_conn* conn) {
    t27_view v;
    if (t27_current(conn, &v))
        t27_erase_field(v.page, v.g, t27_page_cursor(v.page, v.g.size), !t27_is_unformatted(v.page));
}

void em_erase_to_end_of_page(struct_conn* conn, struct_screen_buf* page) {
    t27_geometry g;
    if (!page || !t27_geometry_of(conn, &g)) return;
    int cursor = t27_page_cursor(page, g.size);
    // An unformatted page is blanked from the cursor to the page end.
    if (t27_is_unformatted(page)) {
        t27_blank(page, cursor, g.size);
        return;
    }
    int opener = -1;
    int kind = t27_field_kind_at(page, cursor, &opener);
    // In a GS field the blanking starts at the field's first cell rather than the cursor. The last
    // flag tells t27_blank_fields whether the cursor was in a field at all.
    t27_blank_fields(page, g.size, kind == FIELD_GS ? opener + 1 : cursor, kind != FIELD_NONE);
}

void EraseToEndOfPage(struct_conn* conn) {
    t27_view v;
    // IBM stations are left as they are.
    if (t27_current(conn, &v) && !station_is_ibm(v.station)) em_erase_to_end_of_page(conn, v.page);
}

// ----- lines -----

int em_delete_line(int station, struct_screen_buf* page) {
    t27_geometry g;
    if (!page || !t27_geometry_of(ConnForStation(station), &g)) return 0;
    int result = g.size - 1;
    // Only unformatted pages change, and forms pages still lose receive mode and get size-1. With
    // 80 columns, 1920 cells and the cursor at 170, rowStart is 160, the 1680 cells from 240 move
    // to 160, and 1840 to 1919 are blanked.
    if (t27_is_unformatted(page)) {
        int cursor = t27_page_cursor(page, g.size);
        int rowStart = cursor - cursor % g.cols;
        int below = g.size - rowStart - g.cols;
        t27_move(page->screen + rowStart, page->screen + rowStart + g.cols, below);
        t27_blank(page, g.size - g.cols, g.size);
        page->cursor = static_cast<short>(rowStart);
        result = t27_range(rowStart, g.size);
    }
    SetReceiveMode(station, 0);
    return result;
}

int DeleteLine(struct_conn* conn) {
    t27_view v;
    return t27_current(conn, &v) ? em_delete_line(v.station, v.page) : 0;
}

int InsertLine(struct_conn* conn) {
    t27_view v;
    if (!t27_current(conn, &v)) return 0;
    // Forms pages are left as they are, and unlike em_delete_line receive mode is not touched.
    if (!t27_is_unformatted(v.page)) return v.g.size - 1;
    int cursor = t27_page_cursor(v.page, v.g.size);
    int rowStart = cursor - cursor % v.g.cols;
    int moved = v.g.size - rowStart - v.g.cols;
    // The cursor's row and those below move down a row, so the last row is lost. The cursor's row
    // is then blanked, and the cursor stays where it was.
    t27_move(v.page->screen + rowStart + v.g.cols, v.page->screen + rowStart, moved);
    t27_blank(v.page, rowStart, rowStart + v.g.cols);
    return t27_range(rowStart, v.g.size);
}

// ----- clear, blank and modes -----

int ClearScreen(struct_conn* conn) {
    t27_view v;
    if (!t27_current(conn, &v)) return 0;
    if (station_is_ibm(v.station)) {
        // IBM stations send the clear key to the host and return size-1 instead of the page size.
        SendIBMKey(v.station, 28);
        return v.g.size - 1;
    }
    SetReceiveMode(v.station, 0);
    // statusLine must hold at least 81 bytes: 80 spaces and the terminator.
    std::memset(v.page->statusLine, ' ', 80);
    v.page->statusLine[80] = 0;
    if (t27_is_unformatted(v.page)) {
        t27_blank(v.page, 0, v.g.size);
        v.page->cursor = 0;
    } else {
        // Field layout is kept, and goto_next_field from 0 then puts the cursor in the first
        // field.
        t27_blank_fields(v.page, v.g.size, 0, false);
        goto_next_field(v.station, 0);
    }
    return v.g.size;
}

int BlankScreen(struct_conn* conn) {
    t27_view v;
    if (!t27_current(conn, &v)) return 0;
    if (station_is_ibm(v.station)) {
        ibm_clear_screen_buf(conn, v.page);
        return v.g.size - 1;
    }
    // ClearScreen turns receive mode off, so determinedPage is saved here and put back afterwards.
    BYTE receive = v.st->determinedPage;
    // Forcing the page unformatted makes ClearScreen blank every cell from 0 to the page end and
    // leaves the page out of forms mode.
    v.page->mode = PAGE_UNFORMATTED;
    ClearScreen(conn);
    v.st->determinedPage = receive;
    return v.g.size - 1;
}

void SetFormsMode(struct_conn* conn, int on) {
    t27_view v;
    if (!t27_current(conn, &v)) return;
    // These resets always run, so turning forms off leaves an unformatted page with the cursor at
    // 0.
    v.page->insertMode = 0;
    v.page->mode = PAGE_UNFORMATTED;
    v.page->cursor = 0;
    if (!on) return;
    t27_convert_alt_delimiters(v.st, v.page, v.g.size);
    // The mode follows the first field opener after the alternate delimiters are converted. With
    // no opener the page stays unformatted.
    int first = t27_first_field_start(v.page, v.g.size);
    if (first < 0) return;
    // A US field puts the cursor on the cell after its opener. A GS field puts it where
    // t27_before_next_rs reports, searching from the cell after the opener.
    if (t27_cell(v.page, first) == T27_US) {
        v.page->mode = PAGE_FORMS_US;
        v.page->cursor = static_cast<short>(t27_after(first, v.g.size));
    } else {
        v.page->mode = PAGE_FORMS_GS;
        v.page->cursor = static_cast<short>(t27_before_next_rs(v.page, v.g.size, first + 1));
    }
}
