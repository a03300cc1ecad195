// T27 transmit: the message builder, Transmit Screen, Transmit Line, the Specify cursor report and the Form
// Xmit to Cursor switch.
#include "t27_page.h"

#include <cstring>

namespace {

// Unformatted pages send a run of cells chosen by the transmit mark, Transmit Line and the cursor.
int unformatted_message(const struct_screen_buf* page, const t27_geometry& g, int cursor, char* out) {
    // The message defaults to the whole page, cells 0 to size - 1.
    int from = 0, to = g.size;
    int mark = page->xmitStart;
    // With a mark, the message runs from the mark to the cell before the cursor, or to the page
    // end. For example, mark 100 and cursor 250 send cells 100 to 249, 150 bytes.
    if (mark > 0 && mark < g.size) {
        from = mark;
        to = cursor > mark ? cursor : g.size;
    } else if (page->xmitLineOnly) {
        // For example, with 80 columns and cursor 165, this sends 160 to 164; cursor 160 sends the
        // whole row, 160 to 239.
        from = cursor - cursor % g.cols;
        to = cursor == from ? from + g.cols : cursor;
    } else {
        // Without a mark, everything before the cursor is sent, and cursor 0 sends the whole page.
        to = cursor == 0 ? g.size : cursor;
    }
    for (int i = from; i < to; ++i)
        out[i - from] = static_cast<char>(Asc2Ebc[t27_cell(page, i)]);
    return to - from;
}

// A delimiter opens a field when the cell after it, within the page, is no delimiter.
bool opens_field(const struct_screen_buf* page, int size, int position) {
    // Unlike t27_after this does not wrap, so a delimiter on the last cell opens nothing.
    return position + 1 < size && !t27_is_delimiter(t27_cell(page, position + 1));
}

// Forms pages send the contents of their fields one after the other, without separators.
int forms_message(const struct_station* st, const struct_screen_buf* page, const t27_geometry& g, int cursor,
                  char* out) {
    int firstField = -1;
    for (int i = 0; i < g.size && firstField < 0; ++i)
        if (t27_is_field_start(t27_cell(page, i)) && opens_field(page, g.size, i)) firstField = i;
    int firstKind = firstField < 0 ? FIELD_NONE : t27_cell(page, firstField) == T27_US ? FIELD_US : FIELD_GS;

    // `last` is an inclusive cell. Sending to the cursor still sends the whole page when the
    // cursor is on or before a first US field's first cell, or within a first GS field.
    int last = g.size - 1;
    if (!st->xmitWholeForm) {
        if (firstKind == FIELD_US)
            last = cursor <= firstField + 1 ? g.size - 1 : cursor;
        else if (firstKind == FIELD_GS)
            last = cursor > t27_field_last_cell(page, g.size, firstField + 1) ? cursor : g.size - 1;
        else
            last = cursor;
    }

    int cursorRow = cursor / g.cols;
    int n = 0;
    bool open = false;
    bool lastSent = false; // the walk's last cell went out as field text
    int kind = FIELD_NONE;
    for (int i = 0; i <= last; ++i) {
        BYTE c = t27_cell(page, i);
        if (!open) {
            // Delimiter cells are never sent. An FS opens a field but keeps the previous kind.
            if ((t27_is_field_start(c) || c == T27_FS) && opens_field(page, g.size, i)) {
                open = true;
                if (c != T27_FS) kind = c == T27_US ? FIELD_US : FIELD_GS;
            }
            continue;
        }
        if (!page->xmitLineOnly || i / g.cols == cursorRow) {
            out[n++] = static_cast<char>(c);
            lastSent = i == last;
        }
        // The field closes before the next delimiter, which is then skipped while closed.
        if (i < last && t27_is_delimiter(t27_cell(page, i + 1))) open = false;
    }
    // With Form Xmit to Cursor the character under the cursor stays behind.
    if (open && kind == FIELD_US && lastSent && !st->xmitWholeForm && last == cursor && n > 0) --n;
    // The message is cut at the first zero byte, and the rest is translated to EBCDIC.
    for (int i = 0; i < n; ++i) {
        if (out[i] == 0) {
            n = i;
            break;
        }
        out[i] = static_cast<char>(Asc2Ebc[static_cast<BYTE>(out[i])]);
    }
    return n;
}

void send_go_ahead(int station) {
    struct_station* st = StationFor(station);
    struct_telclt_buf* tb = TelnetBuffer(station);
    // A go-ahead goes out only when suppress-go-ahead is not on locally.
    if (tb && (tb->optionFlags[TELOPT_SGA] & TOF_LOCAL_ON)) return;
    char ga[2] = {static_cast<char>(TEL_IAC), static_cast<char>(TEL_GA)};
    send_socket(st ? st->stationId : station, ga, 2);
}

} // namespace

int em_send_input(int station, struct_screen_buf* page) {
    struct_station* st = StationFor(station);
    struct_conn* conn = ConnForStation(station);
    t27_geometry g;
    if (!st || !conn || !page || !t27_geometry_of(conn, &g)) return 0;
    struct_host_record message{};
    // These are the same class and kind that deliver gives host records.
    message.recordClass = 9;
    message.recordKind = 1;
    message.stationNumber = st->stationNumber;
    int cursor = t27_page_cursor(page, g.size);
    int n = t27_is_unformatted(page) ? unformatted_message(page, g, cursor, message.data)
                                     : forms_message(st, page, g, cursor, message.data);
    // Clearing the flag here means a Transmit Line affects only this one message.
    page->xmitLineOnly = 0;
    // The message is cut at the first translated byte 0x03.
    const void* etx = std::memchr(message.data, 0x03, static_cast<size_t>(n));
    if (etx) n = static_cast<int>(static_cast<const char*>(etx) - message.data);
    message.length = static_cast<short>(n);
    message.bytesLeft = 0;

    int result = 0;
    // The record is sent only when em_cande_local accepts it, and the result stays 0 otherwise.
    // The go-ahead follows either way.
    if (em_cande_local(station, &message)) result = send_record_eor(&message);
    send_go_ahead(station);
    return result;
}

int TransmitScreen(struct_conn* conn) {
    if (!conn) return 0;
    int station = conn->slot;
    if (station_is_ibm(station)) {
        // IBM stations send key 125 instead of building a T27 message.
        SendIBMKey(station, 125);
        return 0;
    }
    SetReceiveMode(station, 1);
    struct_station* st = StationFor(station);
    return st ? em_send_input(station, PageBuffer(station, st->currentPage)) : 0;
}

int TransmitLine(struct_conn* conn) {
    if (!conn) return 0;
    int station = conn->slot;
    SetReceiveMode(station, 1);
    struct_station* st = StationFor(station);
    struct_screen_buf* page = st ? PageBuffer(station, st->currentPage) : nullptr;
    if (!page) return 0;
    // em_send_input reads this flag while building the message.
    page->xmitLineOnly = 1;
    int result = em_send_input(station, page);
    page->xmitLineOnly = 0;
    return result;
}

void SendSpecify(struct_conn* conn) {
    if (!conn) return;
    StampConnActivity(conn);
    int station = conn->slot;
    t27_view v;
    if (t27_current(station, &v)) {
        int cursor = t27_page_cursor(v.page, v.g.size);
        // Column and row are each offset by 32 and translated. For example, with 80 columns and
        // cursor 165, column 5 becomes 37 and row 2 becomes 34.
        char report[4] = {0x27, 0x7F, static_cast<char>(Asc2Ebc[(32 + cursor % v.g.cols) & 0xFF]),
                          static_cast<char>(Asc2Ebc[(32 + cursor / v.g.cols) & 0xFF])};
        send_raw_eor(station, report, 4);
    }
    // Receive mode is set even when no report could be built.
    SetReceiveMode(station, 1);
}

void SetFormXmitToCursor(struct_conn* conn, int value) {
    struct_station* st = conn ? StationFor(conn->slot) : nullptr;
    // Any nonzero value makes forms send only up to the cursor, and 0 sends the whole form.
    if (st) st->xmitWholeForm = value == 0 ? 1 : 0;
}
