// The 5250 outbound data stream: host records, the record header, ESC commands, the control character, Roll,
// the error line and the field routines the commands use. Replies are built at once and sent.
#include "engine.h"
#include "ibm_out.h"

#include <cstring>
#include <utility>

namespace {
// Command bytes that follow ESC, dispatched by ibm5250_command; OPCODE_CANCEL_INVITE is instead
// the opcode in byte 9 of a record header, checked by ibm5250_records.
enum : BYTE {
    CMD_CLEAR_UNIT = 0x40,
    CMD_CLEAR_FORMAT_TABLE = 0x50,
    CMD_WRITE_TO_DISPLAY = 0x11,
    CMD_WRITE_ERROR_CODE = 0x21,
    CMD_RESTORE_SCREEN = 0x12,
    CMD_SAVE_SCREEN = 0x02,
    CMD_ROLL = 0x23,
    CMD_READ_SCREEN = 0x62,
    CMD_READ_IMMEDIATE = 0x72,
    CMD_WRITE_STRUCTURED_FIELD = 0xF3,
    OPCODE_CANCEL_INVITE = 0x0A,
};

// ibm5250_records skips this many bytes only when bytes 2 and 3 read 0x12 0xA0, the same values
// begin_record writes.
constexpr int RECORD_HEADER_SIZE = 10;

BYTE cell(const struct_screen_buf* screen, int position) {
    return static_cast<BYTE>(screen->screen[position]);
}

bool is_attr(const struct_screen_buf* screen, int position) {
    return (cell(screen, position) & IBM_ATTR) != 0;
}

unsigned short field_word(const struct_screen_buf* screen, int position) {
    return static_cast<unsigned short>(screen->ibmAttrs[position]);
}

// The first position of the last row (the error line).
int error_row_start(const struct_conn* conn, int size) {
    // With 80 columns and 1920 positions the error line starts at 1840; without columns, or with
    // fewer positions than one row, it falls back to position 0.
    return conn->cols > 0 && size >= conn->cols ? size - conn->cols : 0;
}

int error_row_length(const struct_conn* conn, const struct_screen_buf* screen, int size) {
    // Clamped to the savedErrorRow buffer, so the copies in write_error_code and ibm5250_reset
    // never run past it, even on a wider row.
    int n = size - error_row_start(conn, size);
    int room = static_cast<int>(sizeof screen->ibm.savedErrorRow);
    return n < room ? n : room;
}

// After a write the cursor goes to the first input field unless an order placed it.
void place_unset_cursor(struct_conn* conn, struct_screen_buf* screen, int size) {
    // Write To Display sets the cursor to -1 before its orders, and an IC order replaces that
    // value, so only a write with no IC reaches the search below.
    if (screen->cursor != -1) return;
    int first = ibm_find_first_input_field(conn, screen) + 1;
    // One past the first input field's attribute is its first data position; an attribute on the
    // last position would give `size`, so the cursor goes home instead.
    screen->cursor = static_cast<short>(first >= size ? 0 : first);
}

// Nulls the data positions of one field; an attribute inside a too long field word stops it.
void null_field(struct_conn* conn, struct_screen_buf* screen, int attr) {
    int last = ibm5250_field_last(conn, screen, attr);
    // The length is taken from the field word, so the attribute test keeps a neighbouring field's
    // attribute from being nulled.
    for (int p = attr + 1; p <= last && !is_attr(screen, p); ++p)
        screen->screen[p] = 0;
}

void clear_attr_bits(struct_conn* conn, struct_screen_buf* screen, bool inputOnly, BYTE bits) {
    int size = ibm_screen_size(conn);
    for (int p = 0; p < size; ++p) {
        BYTE c = cell(screen, p);
        // With `inputOnly`, protected attributes keep their bits; data positions are never
        // touched.
        if ((c & IBM_ATTR) && !(inputOnly && (c & IBM_ATTR_PROTECTED)))
            screen->screen[p] = static_cast<char>(c & ~bits);
    }
}

void write_error_code(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length, int* used) {
    struct_ibm_state& s = screen->ibm;
    int size = ibm_screen_size(conn);
    int start = error_row_start(conn, size);
    s.screenChanged = 1;
    // Only the first error saves the row, so a second error code does not save the first error's
    // text as the line to restore.
    if (!s.errorShown) {
        std::memcpy(s.savedErrorRow, screen->screen + start,
                    static_cast<size_t>(error_row_length(conn, screen, size)));
        s.errorShown = 1;
    }
    // The orders are written from the start of the error line, and they stop at the next ESC,
    // whose offset is added to `used`.
    s.writeAddr = static_cast<short>(start);
    *used += ibm5250_wtd_orders(conn, screen, data, length);
    // The code is the four characters after the message's leading attribute (columns 2 to 5).
    unsigned int code = 0;
    for (int column = 1; column <= 4; ++column) {
        int p = start + column;
        BYTE c = p < size ? cell(screen, p) : 0;
        // Each character adds its EBCDIC low nibble: the digits "0012" are F0 F0 F1 F2 in EBCDIC,
        // giving the code 0x0012.
        code = (code << 4) | (Asc2Ebc[c] & 0x0F);
    }
    s.errorCode = static_cast<unsigned short>(code);
}

void send_reply(struct_conn* conn, struct_screen_buf* screen) {
    ibm_flush_output(conn, screen, 1);
    // Rewinding to outStart lets the next reply in the same step start at the beginning of the
    // output record.
    screen->ibm.outPos = screen->ibm.outStart;
}
} // namespace

int ibm5250_address(const struct_conn* conn, int row, int column) {
    int size = ibm_screen_size(conn);
    int cols = conn ? conn->cols : 0;
    // Row and column are 1-based; any value off the screen gives -1. With 80 columns, row 2 column
    // 1 is position 80, and row 24 column 80 is 1919.
    if (size < 1 || cols < 1) return -1;
    int rows = size / cols;
    if (row < 1 || row > rows || column < 1 || column > cols) return -1;
    return (row - 1) * cols + (column - 1);
}

unsigned short ibm5250_fit_field_word(const struct_conn* conn, int position, unsigned int word) {
    int size = ibm_screen_size(conn);
    int length = static_cast<int>(word & IBM_FW_LENGTH);
    // Only the length is cut; the flag bits stay. With 1920 positions, a field at 1900 asking for
    // 50 gets 19, so its last data position is 1919.
    int room = size - 1 - position;
    if (room < 0) room = 0;
    if (length > room) length = room;
    return static_cast<unsigned short>((word & ~static_cast<unsigned int>(IBM_FW_LENGTH)) | length);
}

int ibm5250_is_input_field(const struct_screen_buf* screen, int position) {
    BYTE c = cell(screen, position);
    // Both the protected bit and the bypass bit in the field word rule a field out, so Start of
    // Header's ibm5250_bypass_all makes every old field non-input without touching the screen.
    return (c & IBM_ATTR) && !(c & IBM_ATTR_PROTECTED) && !(field_word(screen, position) & IBM_FW_BYPASS);
}

int ibm5250_field_last(const struct_conn* conn, const struct_screen_buf* screen, int position) {
    int size = ibm_screen_size(conn);
    // The length in the field word counts data positions, so the last one is the attribute's
    // position plus that length, held to the last screen position.
    int last = position + (field_word(screen, position) & IBM_FW_LENGTH);
    return last < size ? last : size - 1;
}

void ibm5250_reset(struct_conn* conn, struct_screen_buf* screen) {
    if (!conn || !screen) return;
    struct_ibm_state& s = screen->ibm;
    int size = ibm_screen_size(conn);
    // The saved line is put back only while an error is shown, and errorShown is cleared, so a
    // second reset cannot paste an old line over newer text. Save Screen and Read Screen call this
    // first, so their image holds no error message.
    if (s.errorShown && size > 0) {
        std::memcpy(screen->screen + error_row_start(conn, size), s.savedErrorRow,
                    static_cast<size_t>(error_row_length(conn, screen, size)));
        s.errorShown = 0;
    }
    s.errorCode = 0;
    screen->insertMode = 0;
}

void ibm5250_reset_mdt_input(struct_conn* conn, struct_screen_buf* screen) {
    clear_attr_bits(conn, screen, true, IBM_ATTR_MODIFIED);
}

void ibm5250_reset_mdt_all(struct_conn* conn, struct_screen_buf* screen) {
    clear_attr_bits(conn, screen, false, IBM_ATTR_MODIFIED);
}

void ibm5250_bypass_all(struct_conn* conn, struct_screen_buf* screen) {
    // The whole array is set, beyond the screen size too; a later SF at a position writes a fresh
    // word there and makes it an input field again.
    for (auto& word : screen->ibmAttrs)
        word = static_cast<short>(word | IBM_FW_BYPASS);
}

void ibm5250_null_modified_fields(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    for (int p = 0; p < size; ++p)
        if (ibm5250_is_input_field(screen, p) && (cell(screen, p) & IBM_ATTR_MODIFIED))
            null_field(conn, screen, p);
}

void ibm5250_null_input_fields(struct_conn* conn, struct_screen_buf* screen) {
    int size = ibm_screen_size(conn);
    for (int p = 0; p < size; ++p)
        if (ibm5250_is_input_field(screen, p)) null_field(conn, screen, p);
}

void ibm5250_clear_format_table(struct_conn* conn, struct_screen_buf* screen) {
    // Every attribute turns into a protected, unmodified one whose word bypasses it, so none of them is an
    // input field any more, for the searches or for typing.
    int size = ibm_screen_size(conn);
    for (int p = 0; p < size; ++p) {
        BYTE c = cell(screen, p);
        if (c & IBM_ATTR)
            screen->screen[p] = static_cast<char>((c | IBM_ATTR_PROTECTED) & ~IBM_ATTR_MODIFIED);
    }
    // Words go to bypass-only, so every length is 0 and no field reaches past its attribute after
    // a clear.
    for (auto& word : screen->ibmAttrs)
        word = static_cast<short>(IBM_FW_BYPASS);
}

void ibm5250_control_char(struct_conn* conn, struct_screen_buf* screen, BYTE first, BYTE second) {
    // The reset and null option is the top three bits of the first control byte.
    switch (first >> 5) {
    case 2: ibm5250_reset_mdt_input(conn, screen); break;
    case 3: ibm5250_reset_mdt_all(conn, screen); break;
    case 4: ibm5250_null_modified_fields(conn, screen); break;
    case 5:
        // For example, a first control byte of 0xA0 shifts down to 5: input fields lose their
        // modified bits and are nulled. Option 7 does the same but also clears protected
        // attributes' bits; options 0 and 1 do nothing.
        ibm5250_reset_mdt_input(conn, screen);
        ibm5250_null_input_fields(conn, screen);
        break;
    case 6:
        // The modified fields are nulled before their bits go, or there would be none left to null.
        ibm5250_null_modified_fields(conn, screen);
        ibm5250_reset_mdt_input(conn, screen);
        break;
    case 7:
        ibm5250_reset_mdt_all(conn, screen);
        ibm5250_null_input_fields(conn, screen);
        break;
    default: break;
    }
}

void ibm5250_roll(struct_conn* conn, struct_screen_buf* screen, BYTE directionAndCount, BYTE top,
                  BYTE bottom) {
    int size = ibm_screen_size(conn);
    int cols = conn->cols;
    if (size < 1 || cols < 1) return;
    int rows = size / cols;
    // The low five bits are the row count; bit 0x80 rolls down instead of up. Top and bottom are
    // 1-based rows.
    int n = directionAndCount & 0x1F;
    // The count must leave at least one row besides the moved ones: top 5, bottom 10 allows 1 to
    // 4.
    if (n < 1 || n >= bottom - top || top < 1 || top >= bottom || bottom > rows) return;
    // With top 5, bottom 10, count 2 and 80 columns, 320 bytes move from row 7 to row 5; rolling
    // down, rows 5 to 8 move to row 7. The areas overlap, hence memmove.
    int moved = (bottom - top + 1 - n) * cols;
    char* from = screen->screen + (top - 1 + n) * cols;
    char* to = screen->screen + (top - 1) * cols;
    if (directionAndCount & 0x80) std::swap(from, to);
    std::memmove(to, from, static_cast<size_t>(moved));
    screen->ibm.screenChanged = 1;
}

void ibm5250_restore_screen(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length) {
    struct_ibm_state& s = screen->ibm;
    int size = ibm_screen_size(conn);
    s.screenChanged = 1;
    s.cmdMode = 1;
    s.formatted = 1;
    // The first two bytes are the cursor's row and column as out_row_column wrote them; a bad
    // address puts the cursor home.
    int cursor = length >= 2 ? ibm5250_address(conn, data[0], data[1]) : -1;
    screen->cursor = static_cast<short>(cursor < 0 ? 0 : cursor);
    data += 2;
    length -= 2;
    // A shorter image, or fewer than two bytes (length then goes below zero), leaves a blank
    // unformatted screen rather than part of an image.
    if (length < size) {
        std::memset(screen->screen, 0, static_cast<size_t>(size));
        return;
    }
    std::memcpy(screen->screen, data, static_cast<size_t>(size));
    // The image our Save Screen made goes on with the field word of every attribute, in screen order.
    const BYTE* words = data + size;
    int wordBytes = length - size;
    int needed = 0;
    for (int p = 0; p < size; ++p)
        if (is_attr(screen, p)) needed += 2;
    // Too few words for the image's attributes leaves the old field words in place, with the new
    // image shown.
    if (wordBytes < needed) return;
    std::memset(screen->ibmAttrs, 0, sizeof screen->ibmAttrs);
    for (int p = 0; p < size; ++p) {
        if (!is_attr(screen, p)) continue;
        // Each word is refitted, so a saved length can never run past the screen.
        screen->ibmAttrs[p] = static_cast<short>(ibm5250_fit_field_word(conn, p, (words[0] << 8) | words[1]));
        words += 2;
    }
}

int ibm5250_command(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length) {
    struct_ibm_state& s = screen->ibm;
    // Every command builds its reply from outStart. The result is the bytes used, the command byte
    // included; run_commands adds one for the ESC.
    s.outPos = s.outStart;
    int size = ibm_screen_size(conn);
    switch (data[0]) {
    case CMD_CLEAR_UNIT:
        std::memset(screen->screen, 0, static_cast<size_t>(size));
        std::memset(screen->ibmAttrs, 0, sizeof screen->ibmAttrs);
        s.screenChanged = 1;
        s.cmdMode = 1;
        s.formatted = 0;
        screen->cursor = 0;
        s.writeAddr = 0;
        s.errorShown = 0;
        return 1;
    case CMD_CLEAR_FORMAT_TABLE: ibm5250_clear_format_table(conn, screen); return 1;
    case CMD_WRITE_TO_DISPLAY: {
        screen->cursor = -1;
        s.screenChanged = 1;
        s.cmdMode = 1;
        s.formatted = 1;
        // Without both control bytes nothing is written and only what is there is used.
        int used = length < 3 ? length : 3;
        if (length >= 3) {
            ibm5250_control_char(conn, screen, data[1], data[2]);
            // The orders stop at the next ESC, so `used` ends just before the next command.
            used += ibm5250_wtd_orders(conn, screen, data + 3, length - 3);
        }
        place_unset_cursor(conn, screen, size);
        return used;
    }
    case CMD_WRITE_ERROR_CODE: {
        int used = 1;
        write_error_code(conn, screen, data + 1, length - 1, &used);
        return used;
    }
    // Restore Screen takes everything left, words included, so nothing after it is read as a
    // command.
    case CMD_RESTORE_SCREEN: ibm5250_restore_screen(conn, screen, data + 1, length - 1); return length;
    case CMD_SAVE_SCREEN:
        ibm5250_reset(conn, screen);
        ibm5250_save_screen(conn, screen);
        send_reply(conn, screen);
        return 1;
    case CMD_ROLL:
        if (length >= 4) ibm5250_roll(conn, screen, data[1], data[2], data[3]);
        return length < 4 ? length : 4;
    case IBM5250_READ_INPUT_FIELDS:
    // A read only records what is wanted; ibm5250_send_aid builds the reply when the operator
    // presses an AID key. The command byte and its two control bytes are used.
    case IBM5250_READ_MDT_FIELDS: s.pendingRead = data[0]; return length < 3 ? length : 3;
    case CMD_READ_SCREEN:
        ibm5250_reset(conn, screen);
        ibm5250_read_screen(conn, screen);
        send_reply(conn, screen);
        return 1;
    case CMD_READ_IMMEDIATE:
        ibm5250_read_immediate(conn, screen);
        send_reply(conn, screen);
        return 1;
    case CMD_WRITE_STRUCTURED_FIELD:
        ibm5250_query_reply(conn, screen);
        send_reply(conn, screen);
        return length;
    // An unknown command uses only its own byte; run_commands then goes on only if the next byte
    // is ESC.
    default: return 1;
    }
}

// Commands, each introduced by ESC, until a byte that is not ESC. Returns where it stopped: the length, or
// the next command when the step's replies have had their share.
static int run_commands(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length) {
    int i = 0;
    // A lone ESC at the end has no command byte, so the loop needs two bytes left.
    while (i + 1 < length && data[i] == IBM5250_ESC) {
        i += 1 + ibm5250_command(conn, screen, data + i + 1, length - i - 1);
        // Stopping early returns less than the length, which makes IBM5250FromHost keep the rest
        // for the next step.
        if (i < length && StepReplyShareSpent(conn)) return i;
    }
    return length;
}

int ibm5250_records(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length) {
    int header = 0;
    if (length >= RECORD_HEADER_SIZE && data[2] == 0x12 && data[3] == 0xA0) {
        // Cancel Invite is answered only when the record is nothing but its header; with more
        // after it, the header is skipped and the commands run.
        if (data[9] == OPCODE_CANCEL_INVITE && length == RECORD_HEADER_SIZE) {
            ibm5250_cancel_invite_reply(conn, screen);
            send_reply(conn, screen);
        }
        header = RECORD_HEADER_SIZE;
    }
    return header + run_commands(conn, screen, data + header, length - header);
}

int IBM5250FromHost(int slot, struct_host_record* record) {
    struct_ibm_record_view rec;
    if (!ibm_open_host_record(slot, record, &rec)) return 1;
    struct_conn* conn = rec.conn;
    struct_screen_buf* screen = rec.screen;
    struct_ibm_state& s = screen->ibm;
    const BYTE* data = rec.data;
    int length = rec.length;
    bool cut = rec.cut;
    int size = ibm_screen_size(conn);

    IbmOutRoom out;
    ibm_begin_output(screen, out.record());

    int taken;
    // A record kept by ibm_keep_rest goes on at its stored offset, without its header being looked
    // at again.
    if (rec.resumed) {
        taken = rec.resumeAt + run_commands(conn, screen, data + rec.resumeAt, length - rec.resumeAt);
    } else if (s.continuation && length > 0 && data[0] != IBM5250_ESC) {
        // The rest of a Write To Display cut in front of an order.
        int used = ibm5250_wtd_orders(conn, screen, data, length);
        place_unset_cursor(conn, screen, size);
        taken = used + run_commands(conn, screen, data + used, length - used);
    } else {
        taken = ibm5250_records(conn, screen, data, length);
    }
    // Here continuation and screenChanged are left alone, so they are settled only once the whole
    // record has been taken.
    if (taken < length) {
        // The record goes on at the next step; what ends a record waits for its end.
        ibm_keep_rest(&rec, taken);
        ibm_end_output(screen);
        return 1;
    }

    if (cut) {
        // A cut record marks the next one, if it starts with anything but ESC, as the rest of the
        // same Write To Display.
        s.continuation = 1;
    } else {
        s.continuation = 0;
        // The AID is cleared once per complete record that changed the screen, not at each step.
        if (s.screenChanged) {
            s.screenChanged = 0;
            s.aid = AID_NONE;
        }
    }
    ibm_end_output(screen);
    return 1;
}
