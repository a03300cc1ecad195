// The 5250 inbound records: the AID record with its field bodies, the replies the host's commands ask for,
// Attention, System Request and Help. Each record starts with the 10-byte header and is built at outPos;
// ibm_out_byte keeps every byte inside the outbound record, so no screen can overflow it.
#include "engine.h"
#include "ibm_out.h"

namespace {
enum : BYTE {
    OPCODE_NONE = 0x00,
    OPCODE_PUT_GET = 0x03,
    OPCODE_SAVE_SCREEN = 0x04,
    OPCODE_READ_IMMEDIATE = 0x06,
    OPCODE_READ_SCREEN = 0x08,
    OPCODE_CANCEL_INVITE = 0x0A,
    ORDER_SBA = 0x11,
    ESC_RESTORE_SCREEN = 0x12,
};

enum : unsigned short {
    FLAG_ATTENTION = 0x4000,
    FLAG_SYSTEM_REQUEST = 0x0400,
    FLAG_HELP = 0x0100,
};

// The query reply after its header: cursor, inbound structured field AID and length, then the station's
// description as an IBM-3179-2 display. Offset 60 of the record (50 here) carries the capability bit.
const BYTE g_query5250Body[61] = {
    0x00, 0x00, 0x88, 0x00, 0x3A, 0xD9, 0x70, 0x80, 0x06, 0x00, 0x02, 0x05, 0x13, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0xF3, 0xF1,
    0xF7, 0xF9, 0xF0, 0xF0, 0xF2, 0x02, 0x00, 0x00, 0x12, 0x34, 0x56, 0x78, 0x01, 0x00, 0x00, 0x00,
    0x00, 0x18, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};
constexpr int QUERY_CAPABILITY_OFFSET = 50;

BYTE cell(const struct_screen_buf* screen, int position) {
    return static_cast<BYTE>(screen->screen[position]);
}

int field_length(const struct_screen_buf* screen, int attr) {
    return static_cast<unsigned short>(screen->ibmAttrs[attr]) & IBM_FW_LENGTH;
}

bool is_digit(BYTE c) {
    return c >= '0' && c <= '9';
}

bool is_empty(BYTE c) {
    return c == 0 || c == ' ';
}

// Starts a record at outPos: length (filled in by end_record), record type, variable header, flags, opcode.
char* begin_record(struct_screen_buf* screen, unsigned short flags, BYTE opcode) {
    char* start = screen->ibm.outPos;
    const BYTE header[10] = {
        0x00,  0x00, 0x12, 0xA0, 0x00, 0x00, 0x04, static_cast<BYTE>(flags >> 8), static_cast<BYTE>(flags),
        opcode};
    for (BYTE b : header)
        ibm_out_byte(screen, b);
    return start;
}

void end_record(struct_screen_buf* screen, char* start) {
    if (!start || screen->ibm.outPos - start < 2) return;
    long length = screen->ibm.outPos - start;
    start[0] = static_cast<char>((length >> 8) & 0xFF);
    start[1] = static_cast<char>(length & 0xFF);
}

void out_row_column(struct_conn* conn, struct_screen_buf* screen, int position) {
    int cols = conn->cols > 0 ? conn->cols : 1;
    ibm_out_byte(screen, position / cols + 1);
    ibm_out_byte(screen, position % cols + 1);
}

bool any_modified(struct_conn* conn, const struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    for (int p = ibm_next_attr(screen, 0, size); p < size; p = ibm_next_attr(screen, p + 1, size))
        if (cell(screen, p) & IBM_ATTR_MODIFIED) return true;
    return false;
}

// One field's own cells. A NUL goes as a blank so the host's columns stay where they are; with
// `dropTrailingNuls` the NULs at the end are left out. In a signed-numeric field a '-' in the last position
// goes into the zone of the digit before it and is not sent itself.
void out_field_data(struct_conn* conn, struct_screen_buf* screen, int attr, bool dropTrailingNuls) {
    int first = attr + 1;
    int last = ibm5250_field_last(conn, screen, attr);
    int end = last;
    if (dropTrailingNuls)
        while (end >= first && cell(screen, end) == 0)
            --end;
    bool signedNumeric = (cell(screen, attr) & IBM_ATTR_NUMERIC) != 0;
    IbmOutWriter out(screen);
    for (int p = first; p <= end && !out.full(); ++p) {
        BYTE c = cell(screen, p);
        if (c & IBM_ATTR) {
            out.put(ibm_attr_to_5250(c));
        } else if (signedNumeric && p + 1 == last && cell(screen, last) == '-') {
            out.put((Asc2Ebc[c] & 0x0F) | 0xD0);
            return;
        } else {
            out.put(c ? Asc2Ebc[c] : 0x40);
        }
    }
}

// A field the host started with a format word, bypass fields included. A field started without one was made
// protected: it is output only and the host expects nothing back for it.
bool has_format_word(const struct_screen_buf* screen, int position) {
    BYTE c = cell(screen, position);
    return (c & IBM_ATTR) && !(c & IBM_ATTR_PROTECTED);
}

int next_format_field(struct_conn* conn, struct_screen_buf* screen, int position) {
    int size = ibm_screen_size(conn);
    for (int p = ibm_next_attr(screen, position, size); p < size; p = ibm_next_attr(screen, p + 1, size))
        if (has_format_word(screen, p)) return p;
    return -1;
}

int next_format_field_after(struct_conn* conn, struct_screen_buf* screen, int attr) {
    return next_format_field(conn, screen, attr + 1 + field_length(screen, attr));
}

// Right-adjusts a signed-numeric field's cells [first, last] as the host expects them.
void right_adjust_signed(struct_screen_buf* screen, int first, int last) {
    int k = last;
    while (k >= first && is_empty(cell(screen, k)))
        --k;
    int end = k >= first && cell(screen, k) == '-' ? last : last - 1;
    int count = k - first + 1;
    for (int i = count - 1; i >= 0; --i)
        screen->screen[end - (count - 1 - i)] = screen->screen[first + i];
    for (int p = first; p <= end - count; ++p)
        screen->screen[p] = ' ';
    for (int p = end + 1; p <= last; ++p)
        screen->screen[p] = ' ';
}
} // namespace

BYTE ibm_attr_to_5250(BYTE attribute) {
    BYTE a;
    switch (attribute & IBM_ATTR_DISPLAY) {
    case IBM_ATTR_NON_DISPLAY: a = 0x27; break;
    case IBM_ATTR_INTENSIFIED: a = 0x22; break;
    default: a = 0x20; break;
    }
    switch (attribute & IBM_ATTR_HIGHLIGHT) {
    case IBM_ATTR_BLINK: a |= 0x08; break;
    case IBM_ATTR_REVERSE: a |= 0x01; break;
    case IBM_ATTR_UNDERSCORE: a |= 0x04; break;
    default: break;
    }
    return a;
}

void ibm5250_cursor_and_aid(struct_conn* conn, struct_screen_buf* screen) {
    out_row_column(conn, screen, ibm_cursor(screen, ibm_screen_size(conn)));
    ibm_out_byte(screen, screen->ibm.aid);
}

int ibm5250_fkey_mask(const struct_screen_buf* screen, BYTE aid) {
    if (aid >= 0x31 && aid <= 0x3C) return screen->ibm.fkeyMask[aid - 0x31];
    if (aid >= 0xB1 && aid <= 0xBC) return screen->ibm.fkeyMask[12 + aid - 0xB1];
    return 0;
}

int ibm5250_find_field_n(struct_conn* conn, struct_screen_buf* screen, int* dataOut) {
    int n = screen->ibm.firstReadField < 1 ? 1 : screen->ibm.firstReadField;
    // The host counts the fields of its format table, bypass fields among them.
    int attr = next_format_field(conn, screen, 0);
    for (int k = 1; k < n && attr >= 0; ++k)
        attr = next_format_field_after(conn, screen, attr);
    if (dataOut) *dataOut = attr < 0 ? -1 : attr + 1;
    return attr;
}

void ibm5250_read_input_fields(struct_conn* conn, struct_screen_buf* screen) {
    ibm5250_cursor_and_aid(conn, screen);
    if (ibm5250_fkey_mask(screen, screen->ibm.aid) == 1 || !any_modified(conn, screen)) return;
    // Every field in full, one after the other: the host splits the reply by its fields' lengths, so a bypass
    // field left out would shift every field after it.
    for (int attr = ibm5250_find_field_n(conn, screen, nullptr); attr >= 0;
         attr = next_format_field_after(conn, screen, attr))
        out_field_data(conn, screen, attr, false);
}

void ibm5250_read_mdt_fields(struct_conn* conn, struct_screen_buf* screen) {
    ibm5250_cursor_and_aid(conn, screen);
    if (ibm5250_fkey_mask(screen, screen->ibm.aid) == 1) return;
    int start = ibm5250_find_field_n(conn, screen, nullptr);
    if (start < 0) return;
    int size = ibm_screen_size(conn);
    for (int p = start; (p = ibm_next_attr(screen, p, size)) < size;) {
        if (cell(screen, p) & IBM_ATTR_MODIFIED) {
            ibm_out_byte(screen, ORDER_SBA);
            out_row_column(conn, screen, (p + 1) % size);
            out_field_data(conn, screen, p, true);
        }
        p += 1 + field_length(screen, p);
    }
}

void ibm5250_send_aid(struct_conn* conn, struct_screen_buf* screen) {
    ibm5250_reset(conn, screen);
    if (ibm5250_check_fields(conn, screen)) {
        ibm5250_help_record(conn, screen, 0x0010);
        return;
    }
    char* start = begin_record(screen, 0, OPCODE_PUT_GET);
    BYTE aid = screen->ibm.aid;
    if (aid == AID_5250_CLEAR || aid == AID_5250_HELP)
        ibm5250_cursor_and_aid(conn, screen);
    else if (screen->ibm.pendingRead == IBM5250_READ_INPUT_FIELDS)
        ibm5250_read_input_fields(conn, screen);
    else if (screen->ibm.pendingRead == IBM5250_READ_MDT_FIELDS)
        ibm5250_read_mdt_fields(conn, screen);
    else
        ibm5250_cursor_and_aid(conn, screen);
    end_record(screen, start);
}

namespace {
// Every byte a position can hold in its form on the wire: an attribute in 5250 form, the rest in EBCDIC.
void build_screen_form(BYTE* table) {
    for (int c = 0; c < 256; ++c)
        table[c] = (c & IBM_ATTR) ? ibm_attr_to_5250(static_cast<BYTE>(c)) : Asc2Ebc[c];
}
thread_local IbmReplyForm g_screenForm{build_screen_form};
} // namespace

void ibm5250_read_screen(struct_conn* conn, struct_screen_buf* screen) {
    char* start = begin_record(screen, 0, OPCODE_READ_SCREEN);
    ibm_out_mapped(screen, screen->screen, ibm_screen_size(conn), g_screenForm.get());
    end_record(screen, start);
}

void ibm5250_query_reply(struct_conn* conn, struct_screen_buf* screen) {
    char* start = begin_record(screen, 0, OPCODE_PUT_GET);
    struct_station* st = StationFor(screen->ibm.ibmStation);
    for (int i = 0; i < static_cast<int>(sizeof g_query5250Body); ++i) {
        BYTE b = g_query5250Body[i];
        if (i == QUERY_CAPABILITY_OFFSET && !(st && st->ibmCapabilityFlag)) b &= 0xFE;
        ibm_out_byte(screen, b);
    }
    end_record(screen, start);
}

void ibm5250_cancel_invite_reply(struct_conn* conn, struct_screen_buf* screen) {
    end_record(screen, begin_record(screen, 0, OPCODE_CANCEL_INVITE));
}

void ibm5250_save_screen(struct_conn* conn, struct_screen_buf* screen) {
    char* start = begin_record(screen, 0, OPCODE_SAVE_SCREEN);
    int size = ibm_screen_size(conn);
    ibm_out_byte(screen, IBM5250_ESC);
    ibm_out_byte(screen, ESC_RESTORE_SCREEN);
    out_row_column(conn, screen, ibm_cursor(screen, size));
    ibm_out_bytes(screen, screen->screen, size);
    // The field words follow the image, one per attribute in screen order, so Restore Screen gives back
    // working input fields.
    {
        IbmOutWriter out(screen);
        for (int p = ibm_next_attr(screen, 0, size); p < size && !out.full();
             p = ibm_next_attr(screen, p + 1, size)) {
            unsigned short word = static_cast<unsigned short>(screen->ibmAttrs[p]);
            out.put(word >> 8);
            out.put(word & 0xFF);
        }
    }
    end_record(screen, start);
}

void ibm5250_read_immediate(struct_conn* conn, struct_screen_buf* screen) {
    char* start = begin_record(screen, 0, OPCODE_READ_IMMEDIATE);
    screen->ibm.aid = 0x00;
    ibm5250_read_input_fields(conn, screen);
    end_record(screen, start);
}

void ibm5250_attn_record(struct_conn* conn, struct_screen_buf* screen) {
    end_record(screen, begin_record(screen, FLAG_ATTENTION, OPCODE_NONE));
}

void ibm5250_sysreq_record(struct_conn* conn, struct_screen_buf* screen) {
    end_record(screen, begin_record(screen, FLAG_SYSTEM_REQUEST, OPCODE_NONE));
}

void ibm5250_help_record(struct_conn* conn, struct_screen_buf* screen, int code) {
    char* start = begin_record(screen, FLAG_HELP, OPCODE_NONE);
    ibm_out_byte(screen, (code >> 8) & 0xFF);
    ibm_out_byte(screen, code & 0xFF);
    end_record(screen, start);
}

int ibm5250_check_fields(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    for (int attr = ibm_next_attr(screen, 0, size); attr < size;
         attr = ibm_next_attr(screen, attr + 1, size)) {
        BYTE a = cell(screen, attr);
        if ((a & (IBM_ATTR | IBM_ATTR_MODIFIED | IBM_ATTR_NUMERIC)) !=
            (IBM_ATTR | IBM_ATTR_MODIFIED | IBM_ATTR_NUMERIC))
            continue;
        int first = attr + 1;
        int last = ibm_next_attr(screen, first, size) - 1;
        if (last < first) continue;
        bool good = true;
        for (int p = first; p <= last && good; ++p) {
            BYTE c = cell(screen, p);
            good = is_empty(c) || c == '-' || is_digit(c);
        }
        BYTE end = cell(screen, last);
        if (!good || !(is_empty(end) || end == '-')) {
            screen->cursor = static_cast<short>(first);
            return 1;
        }
        if (end == '-') continue;
        if (last > first && is_digit(cell(screen, last - 1))) continue;
        right_adjust_signed(screen, first, last);
        attr = last;
    }
    return 0;
}

void ibm5250_field_exit(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    if (!conn || !screen || size < 1) return;
    int cursor = ibm_cursor(screen, size);
    int attr = ibm_find_field_attr(conn, screen, cursor);
    // Outside an input field the key does nothing: a prompt or output text is neither erased nor sent.
    if (attr < 0 || !ibm5250_is_input_field(screen, attr)) return;
    unsigned short word = static_cast<unsigned short>(screen->ibmAttrs[attr]);
    int first = attr + 1;
    int last = ibm5250_field_last(conn, screen, attr);
    int end;
    if (cursor == last && conn->keyChangedScreen > 1) {
        end = cursor;
    } else {
        ibm_erase_to_end_of_field(conn, screen);
        end = cursor - 1;
    }
    if ((word & IBM_FW_RIGHT_ADJUST) && last >= first) {
        int count = end - first + 1;
        if (count < 0) count = 0;
        if (count > last - first + 1) count = last - first + 1;
        for (int i = count - 1; i >= 0; --i)
            screen->screen[last - (count - 1 - i)] = screen->screen[first + i];
        char fill = (word & IBM_FW_BLANK_FILL) ? ' ' : '0';
        for (int p = first; p <= last - count; ++p)
            screen->screen[p] = fill;
    }
    screen->screen[attr] = static_cast<char>(cell(screen, attr) | IBM_ATTR_MODIFIED);
    DoTab(conn);
}
