// The T27/TD830 host-record interpreter: control codes, ESC and DC2 sequences, the status line, forms mode,
// page switching and the host's transmit request.
#include "t27_page.h"

#include <cstring>
#include <string>

// clang-format off
const BYTE g_escOperandMap[256] = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x09, 0x06, 0x7F, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, // 0_
    0x10, 0x11, 0x12, 0x13, 0x04, 0x15, 0x08, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, // 1_
    0x00, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x17, 0x1B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x06, 0x07, // 2_
    0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x14, 0x15, 0x00, 0x1A, // 3_
    0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21, // 4_
    0x26, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x5D, 0x24, 0x2A, 0x29, 0x3B, 0x5E, // 5_
    0x2D, 0x2F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F, // 6_
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22, // 7_
    0x00, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 8_
    0x00, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // 9_
    0x00, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // A_
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // B_
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x00, 0x00, 0x00, 0x00, 0x00, 0x7F, // C_
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // D_
    0x5C, 0x00, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // E_
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // F_
};
// clang-format on

namespace {

constexpr BYTE ETX = 3, BS = 8, HT = 9, LF = 10, FF = 12, CR = 13, DC1 = 17, DC2 = 18, DC3 = 19, DC4 = 20,
               ESC = 27;

// One record's interpretation: the page being written with its working cursor, and the per-record flags.
struct t27_record {
    int slot;
    struct_conn* conn;
    struct_station* st;
    t27_geometry g;
    int writePage;  // W: the page being written
    int returnPage; // R: the page shown again at the end of the record
    struct_screen_buf* page;
    int cursor;
    bool forms;
    bool keepReceive;
    bool xmitRequest;
    bool etxSeen;
    const BYTE* data;
    int length;
    int pos;
};

bool has_bytes(const t27_record& r, int n) {
    return r.length - r.pos >= n;
}

// A sequence whose operands are missing ends the record.
void end_incomplete(t27_record& r) {
    r.pos = r.length;
}

// Command byte and cursor or page operands go through the fixed table; the rest through Ebc2Asc.
void translate_record(BYTE* data, int length) {
    int operands = 0;
    BYTE previous = 0;
    for (int i = 0; i < length; ++i) {
        BYTE c = data[i];
        if (operands > 0) {
            c = g_escOperandMap[c];
            --operands;
        } else if (previous == ESC) {
            c = g_escOperandMap[c];
            if (c == '"')
                operands = 2;
            else if (c == '$')
                operands = 1;
        } else {
            c = Ebc2Asc[c];
        }
        data[i] = c;
        previous = c;
    }
}

void trace_record(const struct_conn* conn, const struct_host_record* record, int length) {
    if (conn->traceLevel > 1) {
        LogPrintf("VLEMHOST called with %d bytes:", record->bytesLeft);
        std::string text;
        text.reserve(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i) {
            BYTE c = Ebc2Asc[static_cast<BYTE>(record->data[i])];
            text += c ? static_cast<char>(c) : ' ';
        }
        LogText(text.c_str());
    }
    if (conn->traceLevel > 3) {
        LogHexDump("VLEMHOST (in hex) ", record->data, length);
        LogPrintf("in em_from_host, firstbyte=%d length=%d bytesleft=%d", length - record->bytesLeft, length,
                  record->bytesLeft);
    }
}

void cande_rewrite(t27_record& r, struct_host_record* record, int* length) {
    int before = *length;
    em_cande_edit(r.conn, record->data, before, CANDE_EDIT_LIMIT, length);
    if (r.conn->traceLevel > 2) LogPrintf("CANDE editing of %d bytes produced %d bytes", before, *length);
    if (r.conn->traceLevel > 3) LogDataRaw("CANDE editing resulted in", record->data, *length);
}

// ----- cursor movement -----

void t27_backspace(t27_record& r) {
    r.cursor = r.cursor == 0 ? r.g.size - 1 : r.cursor - 1;
}

void t27_horizontal_tab(t27_record& r) {
    if (r.forms) {
        t27_next_field(r.page, r.g.size, r.cursor, &r.cursor);
        return;
    }
    int next = (r.cursor / 8 + 1) * 8;
    r.cursor = next >= r.g.size ? 0 : next;
}

void t27_line_feed(t27_record& r) {
    r.cursor += r.g.cols;
    if (r.cursor >= r.g.size) r.cursor %= r.g.cols;
}

void t27_carriage_return(t27_record& r) {
    int next = (r.cursor / r.g.cols + 1) * r.g.cols;
    r.cursor = next >= r.g.size ? 0 : next;
    if (has_bytes(r, 1) && r.data[r.pos] == LF) ++r.pos;
}

void t27_cursor_up(t27_record& r) {
    r.cursor -= r.g.cols;
    if (r.cursor < 0) r.cursor += r.g.size;
}

// Forms: the cell after the first US or GS of the page, whose kind becomes the page mode.
void t27_home(t27_record& r) {
    r.cursor = 0;
    if (!r.forms) return;
    int first = t27_first_field_start(r.page, r.g.size);
    if (first < 0) return;
    r.page->mode = t27_cell(r.page, first) == T27_US ? PAGE_FORMS_US : PAGE_FORMS_GS;
    r.cursor = t27_after(first, r.g.size);
}

void t27_form_feed(t27_record& r) {
    if (!r.forms) {
        t27_blank(r.page, 0, r.g.size);
        r.cursor = 0;
        return;
    }
    t27_blank_fields(r.page, r.g.size, 0, false);
    int first = t27_first_field_start(r.page, r.g.size);
    r.cursor = first < 0 ? 0 : t27_after(first, r.g.size);
    r.page->cursor = static_cast<short>(r.cursor);
}

// ----- storing -----

void t27_store_character(t27_record& r, BYTE c) {
    if (r.forms) {
        BYTE at = t27_cell(r.page, r.cursor);
        if (at == T27_RS || at == T27_US || at == T27_GS) {
            // An empty field is passed over: its closing delimiter must stay.
            int p = t27_next_field_start(r.page, r.g.size, r.cursor);
            if (p < 0) return; // no field left on the page to take the character
            r.page->mode = t27_cell(r.page, p) == T27_US ? PAGE_FORMS_US : PAGE_FORMS_GS;
            r.cursor = t27_after(p, r.g.size);
        }
    }
    r.page->screen[r.cursor] = static_cast<char>(c);
    r.cursor = t27_after(r.cursor, r.g.size);
}

// ----- forms -----

// DC2 toggles; ESC W only turns forms on.
void t27_forms_on(t27_record& r, bool toggle) {
    t27_convert_alt_delimiters(r.st, r.page, r.g.size);
    if (r.forms) {
        if (toggle) {
            r.forms = false;
            r.page->mode = PAGE_UNFORMATTED;
            r.cursor = 0;
        }
        return;
    }
    int first = t27_first_field_start(r.page, r.g.size);
    if (first < 0) {
        r.page->mode = PAGE_UNFORMATTED;
        r.cursor = 0;
        return;
    }
    r.forms = true;
    r.page->mode = t27_cell(r.page, first) == T27_US ? PAGE_FORMS_US : PAGE_FORMS_GS;
    r.cursor = t27_after(first, r.g.size);
}

void t27_forms_off(t27_record& r) {
    if (r.forms) {
        r.forms = false;
        r.page->mode = PAGE_UNFORMATTED;
    }
    r.cursor = 0;
}

// ----- pages -----

void t27_page_select(t27_record& r, BYTE operand) {
    if (operand < 32 || operand > 41) return;
    int page = operand - 32;
    struct_screen_buf* buf = t27_page_or_create(r.slot, page);
    if (!buf) return;
    if (!r.forms) r.page->mode = PAGE_UNFORMATTED;
    em_determine_page(r.slot, page);
    r.writePage = page;
    r.forms = false;
    r.st->currentPage = static_cast<BYTE>(page);
    r.page = buf;
    r.cursor = 0;
    if (!t27_is_unformatted(buf)) {
        int first = t27_first_field_start(buf, r.g.size);
        if (first >= 0) {
            r.forms = true;
            r.cursor = t27_after(first, r.g.size);
        } else {
            buf->mode = PAGE_UNFORMATTED; // a form without fields is no form
        }
    }
    buf->cursor = static_cast<short>(r.cursor);
}

// In receive mode the page being written is always the determined page, so showing it means showing W.
void t27_show_determined_page(t27_record& r) {
    if (r.st->determinedPage) r.returnPage = r.writePage;
    r.st->currentPage = static_cast<BYTE>(r.writePage);
}

// The page shown now stays shown: the end of the record returns to it, and data keep going to W.
void t27_keep_page(t27_record& r) {
    r.returnPage = r.st->currentPage;
}

// ----- rows -----

void swap_rows(struct_screen_buf* page, int cols, int a, int b) {
    char* x = page->screen + a * cols;
    char* y = page->screen + b * cols;
    for (int i = 0; i < cols; ++i) {
        char t = x[i];
        x[i] = y[i];
        y[i] = t;
    }
}

void t27_row_swap(t27_record& r, bool down) {
    int row = r.cursor / r.g.cols, col = r.cursor % r.g.cols;
    int last = r.g.rows - 1;
    int target = down ? (row == last ? 0 : row + 1) : (row == 0 ? last : row - 1);
    swap_rows(r.page, r.g.cols, row, target);
    r.cursor = target * r.g.cols + col;
}

void t27_rotate_rows(t27_record& r, bool up) {
    // The page goes through a copy: one overlapping move would go byte by byte under the address sanitizer.
    char copy[MAX_SCREEN_SIZE];
    int cols = r.g.cols, rest = r.g.size - cols;
    char* screen = r.page->screen;
    std::memcpy(copy, screen, static_cast<size_t>(r.g.size));
    if (up) {
        std::memcpy(screen, copy + cols, static_cast<size_t>(rest));
        std::memcpy(screen + rest, copy, static_cast<size_t>(cols));
    } else {
        std::memcpy(screen, copy + rest, static_cast<size_t>(cols));
        std::memcpy(screen + cols, copy, static_cast<size_t>(rest));
    }
}

// ESC J and ESC M are terminal operations on the page's saved cursor.
void t27_erase_to_end_of_page(t27_record& r) {
    r.page->cursor = static_cast<short>(r.cursor);
    em_erase_to_end_of_page(r.conn, r.page);
    r.cursor = t27_page_cursor(r.page, r.g.size);
}

void t27_delete_line(t27_record& r) {
    r.page->cursor = static_cast<short>(r.cursor);
    em_delete_line(r.slot, r.page);
    r.cursor = t27_page_cursor(r.page, r.g.size);
}

// ----- status line -----

int status_number(BYTE first, BYTE second) {
    return 16 * (first - '0') + (second < ';' ? second - '0' : second - '7');
}

// The status line becomes blanks and takes up to `length` characters of text at `column`. The length never
// reaches past the status line or the record; an ETX in the text ends the copy and is interpreted next.
void copy_status_text(t27_record& r, int column, int length) {
    char* status = r.page->statusLine;
    std::memset(status, ' ', 80);
    status[80] = 0;
    if (column < 0) column = 0;
    if (column > 79) column = 79;
    if (length < 0) length = 0;
    if (length > 80 - column) length = 80 - column;
    if (length > r.length - r.pos) length = r.length - r.pos;
    for (int i = 0; i < length; ++i) {
        BYTE c = r.data[r.pos];
        if (c == ETX) break;
        status[column + i] = c >= 0x20 && c <= 0x7E ? static_cast<char>(c) : ' ';
        ++r.pos;
    }
}

void t27_status_line(t27_record& r) {
    if (!has_bytes(r, 1)) return end_incomplete(r);
    switch (r.data[r.pos]) {
    case 'S':
        ++r.pos;
        if (!has_bytes(r, 2)) return end_incomplete(r);
        r.pos += 2;
        copy_status_text(r, 0, status_number(r.data[r.pos - 2], r.data[r.pos - 1]));
        break;
    case 'A': {
        ++r.pos;
        if (!has_bytes(r, 6)) return end_incomplete(r);
        const BYTE* p = r.data + r.pos + 2;
        r.pos += 6;
        copy_status_text(r, status_number(p[0], p[1]), status_number(p[2], p[3]));
        break;
    }
    case 'C': ++r.pos; break;
    case 'T':
        ++r.pos;
        r.pos = has_bytes(r, 6) ? r.pos + 6 : r.length;
        break;
    default: break; // only 'R' is consumed; the byte after it is interpreted as usual
    }
}

// ----- sequences -----

void t27_cursor_address(t27_record& r) {
    if (!has_bytes(r, 2)) return end_incomplete(r);
    int column = r.data[r.pos], row = r.data[r.pos + 1];
    r.pos += 2;
    int position = ((row - 32) * r.g.cols + (column - 32)) % r.g.size;
    r.cursor = position < 0 ? position + r.g.size : position;
}

void t27_escape(t27_record& r) {
    if (!has_bytes(r, 1)) return end_incomplete(r);
    BYTE command = r.data[r.pos++];
    switch (command) {
    case DC2: t27_forms_on(r, true); break;
    case 'W': t27_forms_on(r, false); break;
    case 'X': t27_forms_off(r); break;
    case '"': t27_cursor_address(r); break;
    case '$':
        if (!has_bytes(r, 1)) return end_incomplete(r);
        t27_page_select(r, r.data[r.pos++]);
        break;
    case '&': t27_show_determined_page(r); break;
    case '6': t27_keep_page(r); break;
    case '(': r.xmitRequest = true; break;
    case 'D': r.page->xmitStart = static_cast<short>(r.cursor); break;
    case 'J': t27_erase_to_end_of_page(r); break;
    case 'K': t27_erase_field(r.page, r.g, r.cursor, r.forms); break;
    case 'M': t27_delete_line(r); break;
    case '<': t27_row_swap(r, true); break;
    case '>': t27_row_swap(r, false); break;
    case 'R': t27_status_line(r); break;
    case 'S': t27_rotate_rows(r, true); break;
    case 'T': t27_rotate_rows(r, false); break;
    default: break;
    }
}

void t27_byte(t27_record& r, BYTE c) {
    switch (c) {
    case 0:
    case 7: break;
    case ETX:
        r.etxSeen = true;
        r.st->recordDone = 1;
        break;
    case BS: t27_backspace(r); break;
    case HT: t27_horizontal_tab(r); break;
    case LF: t27_line_feed(r); break;
    case FF: t27_form_feed(r); break;
    case CR: t27_carriage_return(r); break;
    case DC1: r.keepReceive = true; break;
    case DC2: t27_forms_on(r, true); break;
    case DC3: t27_cursor_up(r); break;
    case DC4: t27_home(r); break;
    case ESC: t27_escape(r); break;
    case T27_FS:
    case T27_GS:
    case T27_RS:
    case T27_US:
        if (!r.forms) t27_store_character(r, c);
        break;
    default: t27_store_character(r, c); break;
    }
}

// Mode 4 leaves the cursor on the last cell before the next RS, as GS fields enter at their right end.
void settle_gs_cursor(t27_record& r) {
    if (r.page->mode == PAGE_FORMS_GS) r.cursor = t27_before_next_rs(r.page, r.g.size, r.cursor);
}

void return_to_page(t27_record& r) {
    if (r.writePage == r.returnPage) return;
    struct_screen_buf* back = t27_page_or_create(r.slot, r.returnPage);
    if (!back) return;
    r.page->cursor = static_cast<short>(r.cursor);
    r.st->currentPage = static_cast<BYTE>(r.returnPage);
    r.page = back;
    r.cursor = t27_page_cursor(back, r.g.size);
}

bool is_cande_command_echo(const struct_screen_buf* page) {
    return page->screen[0] == '?' && (page->screen[1] == '+' || page->screen[1] == '-');
}

void end_of_record(t27_record& r) {
    if (r.st->autoflipToLocal && !r.keepReceive) r.st->determinedPage = 0;
    settle_gs_cursor(r);
    return_to_page(r);
    r.page->cursor = static_cast<short>(r.cursor);
    if (r.xmitRequest && !(g_dontSendBackCande && is_cande_command_echo(r.page)))
        em_send_input(r.slot, r.page);
}

// The record goes on from the piece before: the pages and the per-record state as that piece left them.
void resume_record(t27_record& r, const struct_t27_carry& carry) {
    r.writePage = carry.writePage;
    r.returnPage = carry.returnPage;
    r.forms = carry.forms != 0;
    r.keepReceive = carry.keepReceive != 0;
    r.xmitRequest = carry.xmitRequest != 0;
    r.cursor = carry.cursor >= 0 && carry.cursor < r.g.size ? carry.cursor : 0;
}

void keep_record_open(const t27_record& r, struct_t27_carry* carry) {
    carry->open = 1;
    carry->writePage = static_cast<BYTE>(r.writePage);
    carry->returnPage = static_cast<BYTE>(r.returnPage);
    carry->forms = r.forms;
    carry->keepReceive = r.keepReceive;
    carry->xmitRequest = r.xmitRequest;
    carry->cursor = static_cast<short>(r.cursor);
    // The page shows where the writing stands while the rest of the record is on its way.
    r.page->cursor = static_cast<short>(r.cursor);
}

// `carry` is the station's carry when the record comes from the host stream, else null.
short interpret_record(int slot, struct_host_record* record, struct_t27_carry* carry, bool cutPiece) {
    struct_conn* conn = ConnForStation(slot);
    t27_record r{};
    r.slot = slot;
    r.conn = conn;
    r.st = StationFor(slot);
    int length = record->length;
    if (length < 0) length = 0;
    if (length > HOST_RECORD_DATA_SIZE) length = HOST_RECORD_DATA_SIZE;
    if (!conn || !r.st || !t27_geometry_of(conn, &r.g)) {
        record->bytesLeft = 0;
        return 0;
    }
    VLToEm(static_cast<short>(slot), record->data, length);
    trace_record(conn, record, length);

    bool resumed = carry && carry->open;
    if (resumed) {
        resume_record(r, *carry);
    } else {
        r.returnPage = r.st->currentPage;
        // In local mode only a CANDE echo arrives here; it belongs on the page the user transmitted from.
        r.writePage = r.st->determinedPage ? r.st->determinedPage - 1 : r.st->currentPage;
    }
    if (carry) carry->open = 0;
    r.page = t27_page_or_create(slot, r.writePage);
    if (!r.page) {
        record->bytesLeft = 0;
        return 0;
    }

    // A piece's marker is the client's, not host data. Pieces are not CANDE-edited: the marker, a DC1,
    // always kept them from it.
    int first = cutPiece && length > 0 && static_cast<BYTE>(record->data[0]) == RECORD_MARK_T27_PIECE ? 1 : 0;
    translate_record(reinterpret_cast<BYTE*>(record->data) + first, length - first);
    if (conn->candeMode && !cutPiece) {
        cande_rewrite(r, record, &length);
        record->length = static_cast<short>(length);
    }
    if (r.st->recordDone) {
        record->bytesLeft = 0;
        return 0;
    }

    int shownBefore = r.st->currentPage;
    if (!resumed) {
        r.page->mode = PAGE_UNFORMATTED;
        r.cursor = t27_page_cursor(r.page, r.g.size);
    }
    r.data = reinterpret_cast<const BYTE*>(record->data);
    r.length = length;
    r.pos = first;
    while (r.pos < r.length && !r.etxSeen)
        t27_byte(r, r.data[r.pos++]);

    record->bytesLeft = 0;
    if (carry && cutPiece && !r.etxSeen)
        keep_record_open(r, carry);
    else
        end_of_record(r);
    if (r.st->currentPage != shownBefore) SetConnScreenPointers(conn);
    return r.etxSeen ? 1 : 0;
}

} // namespace

short em_from_host(int slot, struct_host_record* record) {
    return interpret_record(slot, record, nullptr, false);
}

short em_from_host_delivered(int slot, struct_host_record* record, bool cutPiece) {
    struct_station* st = StationFor(slot);
    return interpret_record(slot, record, st ? &st->t27Carry : nullptr, cutPiece);
}
