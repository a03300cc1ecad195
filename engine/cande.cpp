// CANDE line editing: host lines rewritten into T27 page operations, and the local commands and echoes of
// transmitted messages.
#include "t27_page.h"

#include "messages.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr char ETX = 3, LF = 10, FF = 12, CR = 13, DC1 = 17, DC3 = 19, DC4 = 20, ESC = 27;

// Output that stops growing at its limit: what does not fit is not produced.
struct cande_output {
    std::string& bytes;
    size_t limit;
    void put(std::initializer_list<char> list) {
        for (char c : list)
            if (bytes.size() < limit) bytes += c;
    }
    void put(char c) { put({c}); }
};

bool next_is(const char* data, int length, int i, char c) {
    return i < length && data[i] == c;
}

// The input ends with its last byte or at an ETX.
bool input_ended(const char* data, int length, int i) {
    return i >= length || data[i] == ETX;
}

// Scroll mode: the line just written rotates to the bottom and the top row is cleared for the next one.
void scroll_line(cande_output& out, int line, int rows) {
    out.put({DC3, ESC, 'S'});
    if (line < rows) out.put({ESC, 'K'});
}

void rewrite(const struct_conn* conn, const char* data, int length, cande_output& out) {
    bool scroll = conn->scrollMode != 0;
    int rows = conn->rows, width = conn->cols > 0 ? conn->cols : 80;
    if (scroll)
        out.put({CR, DC3, ESC, 'K'});
    else
        out.put({ESC, 'K'});
    int line = 0, column = 0;
    int i = 0;
    while (i < length) {
        char c = data[i++];
        switch (c) {
        case ETX: i = length; break;
        case LF:
            if (scroll) {
                out.put(LF);
                if (next_is(data, length, i, LF)) ++i;
                scroll_line(out, ++line, rows);
            } else {
                if (next_is(data, length, i, CR)) ++i;
                if (!input_ended(data, length, i)) {
                    out.put({ESC, 'K', LF});
                    ++line;
                }
            }
            break;
        case CR:
            if (scroll) {
                out.put(CR);
                column = 0;
                if (next_is(data, length, i, LF)) ++i;
                scroll_line(out, ++line, rows);
            } else {
                if (next_is(data, length, i, LF)) ++i;
                if (!input_ended(data, length, i)) {
                    out.put({ESC, 'K', CR});
                    column = 0;
                    ++line;
                }
            }
            break;
        case FF:
        case DC4:
            out.put(c);
            line = column = 0;
            break;
        case ESC:
            out.put(ESC);
            if (next_is(data, length, i, 'W')) {
                // A form goes through untouched up to its ETX, which is dropped.
                while (i < length && data[i] != ETX)
                    out.put(data[i++]);
                if (i < length) ++i;
            } else if (i < length) {
                out.put(data[i++]);
            }
            break;
        default:
            out.put(c);
            if (c == 0 || ++column < width) break;
            column = 0;
            ++line;
            if (scroll) {
                scroll_line(out, line, rows);
                if (i + 1 < length &&
                    ((data[i] == CR && data[i + 1] == LF) || (data[i] == LF && data[i + 1] == CR)))
                    i += 2;
            } else if (next_is(data, length, i, CR)) {
                ++i;
                if (next_is(data, length, i, LF)) ++i;
            }
            break;
        }
    }
    if (scroll) {
        if (line < rows) {
            if (rows - line == 1 && column >= 79)
                out.put(DC4);
            else
                out.put({ESC, 'K', CR, DC3, ESC, 'S', ESC, 'K', DC4});
        }
    } else if (line < rows - 1 || (line == rows - 1 && column < 79)) {
        out.put({ESC, 'K', CR});
    }
    if (out.bytes.empty() || out.bytes.back() != ETX) out.put(ETX);
}

// The echo is interpreted like host data on the station's pages. It must not leave `recordDone` set, or
// the host's next record would be dropped.
void show_echo(int station, struct_conn* conn, struct_station* st, const std::string& text) {
    struct_host_record echo{};
    echo.recordClass = 9;
    echo.recordKind = 1;
    echo.stationNumber = st->stationNumber;
    int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i)
        echo.data[i] = static_cast<char>(Asc2Ebc[static_cast<BYTE>(text[i])]);
    echo.length = static_cast<short>(n);
    echo.bytesLeft = static_cast<short>(n);
    BYTE before = st->recordDone;
    st->recordDone = 0;
    em_from_host(station, &echo);
    st->recordDone = before;
    if (g_guiMode) PostMessage(conn->hWnd, WM_SCREEN_UPDATED, 0, 0);
}

// A local command's effect and echo; false when the text is no local command.
bool local_command(struct_conn* conn, char sign, char letter, std::string* echo) {
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    bool on = sign == '+';
    if (letter == 'I') {
        conn->invisibleMode = on ? 1 : 0;
        if (!on) *echo = "\r\n..Invisible mode Off..\x03";
        return true;
    }
    if (letter == 'S') {
        conn->scrollMode = on ? 1 : 0;
        *echo = on ? "?+S\r\n..Scroll mode On..\x03" : "\r\n..Scroll mode Off..\x03";
        return true;
    }
    return false;
}

// The echo of an ordinary message. In scroll mode the message rows rotate up; the echo starts with DC1
// twice because the editing of the echo strips a leading DC1, and one must remain to keep receive mode.
std::string message_echo(const struct_conn* conn, int length) {
    if (!conn->scrollMode) return std::string{DC1, CR, DC1, ETX};
    std::string echo{DC1, DC1};
    if (length < (conn->rows - 1) * 80)
        for (int n = (length + 79) / 80; n > 0; --n)
            echo += std::string{ESC, 'S'};
    echo += DC4;
    return echo;
}

} // namespace

int em_cande_edit(struct_conn* conn, char* data, int length, int limit, int* newLength) {
    if (length < 0) length = 0;
    if (limit < 0) limit = 0;
    if (length > 0) {
        char first = data[0];
        if (first == 7 || first == FF || first == DC3 || first == DC4 || first == ESC) {
            *newLength = length;
            return 0;
        }
        if (first == DC1) {
            std::memmove(data, data + 1, static_cast<size_t>(length - 1));
            *newLength = length - 1;
            return 0;
        }
    }
    // One buffer per thread, kept from record to record, instead of a fresh allocation for each.
    thread_local std::string bytes;
    bytes.clear();
    bytes.reserve(static_cast<size_t>(limit));
    cande_output out{bytes, static_cast<size_t>(limit)};
    rewrite(conn, data, length, out);
    std::memcpy(data, out.bytes.data(), out.bytes.size());
    *newLength = static_cast<int>(out.bytes.size());
    return 0;
}

int em_cande_local(int station, struct_host_record* record) {
    struct_conn* conn = ConnForStation(station);
    struct_station* st = StationFor(station);
    if (!conn || !st || !conn->candeMode) return 1;
    int length = record->length;
    std::string echo;
    int send = 1;
    if (length >= 3) {
        char first = static_cast<char>(g_escOperandMap[static_cast<BYTE>(record->data[0])]);
        char sign = static_cast<char>(g_escOperandMap[static_cast<BYTE>(record->data[1])]);
        char letter = static_cast<char>(g_escOperandMap[static_cast<BYTE>(record->data[2])]);
        if (first == '?' && (sign == '+' || sign == '-') && local_command(conn, sign, letter, &echo))
            send = 0;
    }
    if (send) echo = message_echo(conn, length < 0 ? 0 : length);
    if (!conn->invisibleMode && !echo.empty()) show_echo(station, conn, st, echo);
    return send;
}
