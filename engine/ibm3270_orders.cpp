// 3270 orders and text: the bytes after a Write's WCC, written onto the IBM screen at the buffer address.
// An order cut at the end of a record piece is kept and completed from the next piece.
#include "engine.h"

#include <cstring>

namespace {
enum : BYTE {
    ORDER_PT = 0x05,
    ORDER_SBA = 0x11,
    ORDER_EUA = 0x12,
    ORDER_IC = 0x13,
    ORDER_NL = 0x15,
    ORDER_SF = 0x1D,
    ORDER_SA = 0x28,
    ORDER_SFE = 0x29,
    ORDER_MF = 0x2C,
    ORDER_RA = 0x3C,
    FIELD_MARK = 0x1E,
    PAIR_FIELD_ATTRIBUTE = 0xC0,
    PAIR_HIGHLIGHTING = 0x41,
};

constexpr int MAX_ORDER_SIZE = 2 + 2 * 255; // an SFE or MF with 255 attribute pairs

struct Walk {
    struct_conn* conn;
    struct_screen_buf* screen;
    int size;
    int cols;
    bool wroteText = false; // text or RA, which can write over an attribute
};

BYTE cell(const Walk& w, int position) {
    return static_cast<BYTE>(w.screen->screen[position]);
}

void put(Walk& w, int position, BYTE value) {
    w.screen->screen[position] = static_cast<char>(value);
}

void advance(Walk& w) {
    int next = w.screen->ibm.writeAddr + 1;
    w.screen->ibm.writeAddr = static_cast<short>(next >= w.size ? 0 : next);
}

BYTE host_char(BYTE ebcdic) {
    return Ebc2Asc[ebcdic] & 0x7F;
}

// Bytes the order at p takes, or 0 while its pair count is still to come.
int order_size(const BYTE* p, int available) {
    switch (p[0]) {
    case ORDER_SBA:
    case ORDER_EUA:
    case ORDER_SA: return 3;
    case ORDER_SF: return 2;
    case ORDER_RA: return 4;
    case ORDER_SFE:
    case ORDER_MF: return available >= 2 ? 2 + 2 * p[1] : 0;
    default: return 1;
    }
}

BYTE highlight_bits(BYTE value) {
    switch (value) {
    case 0xF1: return IBM_ATTR_BLINK;
    case 0xF2: return IBM_ATTR_REVERSE;
    case 0xF4: return IBM_ATTR_UNDERSCORE;
    default: return 0;
    }
}

// Applies attribute pairs to an attribute: each type it names replaces that type's bits, so a second pair
// of a type overrides the first instead of adding into other bits; types not named keep their bits.
BYTE apply_pairs(BYTE attr, const BYTE* pairs, int count) {
    for (int i = 0; i < count; ++i) {
        BYTE type = pairs[2 * i];
        BYTE value = pairs[2 * i + 1];
        if (type == PAIR_FIELD_ATTRIBUTE)
            attr = static_cast<BYTE>((attr & ~IBM_ATTR_BASIC) | (value & IBM_ATTR_BASIC));
        else if (type == PAIR_HIGHLIGHTING)
            attr = static_cast<BYTE>((attr & ~IBM_ATTR_HIGHLIGHT) | highlight_bits(value));
    }
    return static_cast<BYTE>(attr | IBM_ATTR);
}

void ibm3270_set_buffer_address(Walk& w, BYTE b1, BYTE b2) {
    w.screen->ibm.writeAddr = static_cast<short>(ibm3270_decode_address(w.size, b1, b2));
}

void ibm3270_start_field(Walk& w, BYTE operand) {
    put(w, w.screen->ibm.writeAddr, static_cast<BYTE>((operand & IBM_ATTR_BASIC) | IBM_ATTR));
    advance(w);
    w.screen->ibm.formatted = 1;
}

void ibm3270_start_field_ext(Walk& w, const BYTE* pairs, int count) {
    put(w, w.screen->ibm.writeAddr, apply_pairs(0, pairs, count));
    advance(w);
    w.screen->ibm.formatted = 1;
}

// Modify Field changes only an attribute that is there; on a character it does nothing.
void ibm3270_modify_field(Walk& w, const BYTE* pairs, int count) {
    int at = w.screen->ibm.writeAddr;
    if (!(cell(w, at) & IBM_ATTR)) return;
    put(w, at, apply_pairs(cell(w, at), pairs, count));
    advance(w);
}

void ibm3270_new_line(Walk& w) {
    int cols = w.cols > 0 ? w.cols : w.size;
    int next = (w.screen->ibm.writeAddr / cols + 1) * cols;
    w.screen->ibm.writeAddr = static_cast<short>(next >= w.size ? 0 : next);
}

void ibm3270_program_tab(Walk& w) {
    struct_ibm_state& s = w.screen->ibm;
    int from = s.writeAddr;
    int to = 0;
    BYTE at = cell(w, from);
    if ((at & IBM_ATTR) && !(at & IBM_ATTR_PROTECTED)) {
        // On an input field's attribute it goes into that field, one position on, even when the field has
        // none; otherwise to the next field that has a position.
        to = from + 1 < w.size ? from + 1 : 0;
    } else if (s.formatted) {
        int attr = ibm_find_next_input_field(w.conn, w.screen, from);
        if (attr >= 0) to = attr + 1;
    }
    // Right after text, a Program Tab also clears the rest of the field it leaves: up to the next attribute,
    // or the end of the screen when none follows (the clear never wraps).
    if (s.afterData && from != to) {
        int next = ibm_next_attr(w.screen, from, w.size);
        std::memset(w.screen->screen + from, 0, static_cast<size_t>(next - from));
    }
    s.writeAddr = static_cast<short>(to);
}

void ibm3270_erase_unprotected_to_address(Walk& w, int stop) {
    struct_ibm_state& s = w.screen->ibm;
    int start = s.writeAddr;
    // The field the start lies in: the nearest attribute at or before it, wrapping. No attribute at all
    // means an unformatted screen, which is all unprotected.
    int attr = ibm_prev_attr(w.screen, start);
    if (attr < 0) attr = ibm_prev_attr(w.screen, w.size - 1);
    bool isProtected = attr >= 0 && (cell(w, attr) & IBM_ATTR_PROTECTED);
    // Up to the stop address, round the end of the screen when it lies before the start (once round the
    // whole screen when it is the start), a run between attributes at a time.
    auto erase = [&](int from, int end) {
        for (int p = from; p < end;) {
            int next = ibm_next_attr(w.screen, p, end);
            if (!isProtected) std::memset(w.screen->screen + p, 0, static_cast<size_t>(next - p));
            if (next < end) isProtected = (cell(w, next) & IBM_ATTR_PROTECTED) != 0;
            p = next + 1;
        }
    };
    if (start < stop) {
        erase(start, stop);
    } else {
        erase(start, w.size);
        erase(0, stop);
    }
    s.writeAddr = static_cast<short>(stop);
}

void ibm3270_repeat_to_address(Walk& w, int stop, BYTE ebcdic) {
    struct_ibm_state& s = w.screen->ibm;
    BYTE c = host_char(ebcdic);
    int p = s.writeAddr;
    w.wroteText = true;
    // Up to the stop address, round the end of the screen when it is not after the start.
    if (p < stop) {
        std::memset(w.screen->screen + p, c, static_cast<size_t>(stop - p));
    } else {
        std::memset(w.screen->screen + p, c, static_cast<size_t>(w.size - p));
        std::memset(w.screen->screen, c, static_cast<size_t>(stop));
    }
    s.writeAddr = static_cast<short>(stop);
}

void ibm3270_data_byte(Walk& w, BYTE b) {
    w.wroteText = true;
    put(w, w.screen->ibm.writeAddr, host_char(b == FIELD_MARK ? 0x07 : b));
    advance(w);
}

// The bytes that start an order; every other byte is text.
struct OrderBytes {
    bool is[256] = {};
    constexpr OrderBytes() {
        for (BYTE b : {ORDER_PT, ORDER_SBA, ORDER_EUA, ORDER_IC, ORDER_NL, ORDER_SF, ORDER_SA, ORDER_SFE,
                       ORDER_MF, ORDER_RA})
            is[b] = true;
    }
};
constexpr OrderBytes g_orderBytes;

// A run of text from data up to the next order byte or the end, stored from the write address on exactly as
// data bytes one by one would be; returns the bytes used.
int write_text(Walk& w, const BYTE* data, int length) {
    struct_ibm_state& s = w.screen->ibm;
    BYTE* cells = reinterpret_cast<BYTE*>(w.screen->screen);
    int at = s.writeAddr;
    int i = 0;
    for (; i < length && !g_orderBytes.is[data[i]]; ++i) {
        BYTE b = data[i];
        cells[at] = host_char(b == FIELD_MARK ? 0x07 : b);
        if (++at == w.size) at = 0;
    }
    w.wroteText = true;
    s.writeAddr = static_cast<short>(at);
    s.afterData = 1;
    s.screenChanged = 1;
    return i;
}

// Performs one complete order or data byte.
void perform(Walk& w, const BYTE* p) {
    struct_ibm_state& s = w.screen->ibm;
    bool data = false;
    switch (p[0]) {
    case ORDER_SBA: ibm3270_set_buffer_address(w, p[1], p[2]); break;
    case ORDER_SF: ibm3270_start_field(w, p[1]); break;
    case ORDER_SFE: ibm3270_start_field_ext(w, p + 2, p[1]); break;
    case ORDER_MF: ibm3270_modify_field(w, p + 2, p[1]); break;
    case ORDER_SA: break;
    case ORDER_IC: w.screen->cursor = s.writeAddr; break;
    case ORDER_PT: ibm3270_program_tab(w); break;
    case ORDER_EUA:
        ibm3270_erase_unprotected_to_address(w, ibm3270_decode_address(w.size, p[1], p[2]));
        break;
    case ORDER_RA: ibm3270_repeat_to_address(w, ibm3270_decode_address(w.size, p[1], p[2]), p[3]); break;
    case ORDER_NL: ibm3270_new_line(w); break;
    default:
        ibm3270_data_byte(w, p[0]);
        data = true;
        break;
    }
    s.afterData = data ? 1 : 0;
    s.screenChanged = 1;
}

// Keeps the start of an order that the piece cut. An SFE or MF can be far longer than the carry buffer, so
// its complete pairs are kept as at most one pair of each type that counts, with the pair count adjusted.
void keep_order(struct_ibm_state& s, const BYTE* p, int available, int more) {
    s.carryState = 0;
    s.carryCount = 0;
    if (!more || available < 1) return;
    BYTE kept[sizeof s.carryBuf];
    int n = 0;
    if ((p[0] == ORDER_SFE || p[0] == ORDER_MF) && available > 2) {
        int pairsSeen = (available - 2) / 2;
        int fieldAttr = -1, highlight = -1;
        for (int i = 0; i < pairsSeen; ++i) {
            BYTE type = p[2 + 2 * i];
            if (type == PAIR_FIELD_ATTRIBUTE) fieldAttr = p[3 + 2 * i];
            if (type == PAIR_HIGHLIGHTING) highlight = p[3 + 2 * i];
        }
        kept[n++] = p[0];
        kept[n++] = static_cast<BYTE>(p[1] - pairsSeen + (fieldAttr >= 0) + (highlight >= 0));
        if (fieldAttr >= 0) {
            kept[n++] = PAIR_FIELD_ATTRIBUTE;
            kept[n++] = static_cast<BYTE>(fieldAttr);
        }
        if (highlight >= 0) {
            kept[n++] = PAIR_HIGHLIGHTING;
            kept[n++] = static_cast<BYTE>(highlight);
        }
        if ((available - 2) % 2) kept[n++] = p[available - 1];
    } else {
        // Every other order is at most four bytes long, so fewer than four are ever kept.
        n = available < static_cast<int>(sizeof kept) ? available : static_cast<int>(sizeof kept);
        std::memcpy(kept, p, static_cast<size_t>(n));
    }
    std::memcpy(s.carryBuf, kept, static_cast<size_t>(n));
    s.carryCount = static_cast<short>(n);
    s.carryState = 1;
}

// Completes a kept order from the start of the data and performs it; returns the data bytes it used, or -1
// when the data ended first (the order is then kept again or dropped).
int complete_kept_order(Walk& w, const BYTE* data, int length, int more) {
    struct_ibm_state& s = w.screen->ibm;
    BYTE order[MAX_ORDER_SIZE];
    int have = s.carryCount;
    if (have > static_cast<int>(sizeof s.carryBuf)) have = sizeof s.carryBuf;
    std::memcpy(order, s.carryBuf, static_cast<size_t>(have));
    s.carryState = 0;
    s.carryCount = 0;
    int used = 0;
    for (;;) {
        int need = have ? order_size(order, have) : 1;
        if (need && need <= have) break;
        if (used >= length) {
            keep_order(s, order, have, more);
            return -1;
        }
        int want = need ? need - have : 1;
        int take = want < length - used ? want : length - used;
        std::memcpy(order + have, data + used, static_cast<size_t>(take));
        have += take;
        used += take;
    }
    perform(w, order);
    return used;
}

void walk_orders(Walk& w, const BYTE* data, int length, int more) {
    struct_screen_buf* screen = w.screen;
    struct_ibm_state& s = screen->ibm;
    if (s.writeAddr < 0 || s.writeAddr >= w.size) s.writeAddr = 0;
    int i = 0;
    if (s.carryState == 1) {
        i = complete_kept_order(w, data, length, more);
        if (i < 0) return;
    }
    while (i < length) {
        if (!g_orderBytes.is[data[i]]) {
            i += write_text(w, data + i, length - i);
            continue;
        }
        int need = order_size(data + i, length - i);
        if (need == 0 || need > length - i) {
            keep_order(s, data + i, length - i, more);
            return;
        }
        perform(w, data + i);
        i += need;
    }
    if (!s.cmdMode) screen->cursor = s.writeAddr;
}
} // namespace

int ibm3270_decode_address(int size, BYTE b1, BYTE b2) {
    int address = (b1 & 0xC0) ? ((b1 & 0x3F) << 6) + (b2 & 0x3F) : (b1 << 8) + b2;
    return address < size ? address : 0;
}

void ibm3270_orders(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length, int more) {
    Walk w = {conn, screen, ibm_screen_size(conn), conn ? conn->cols : 0};
    if (w.size < 1 || length < 0) return;
    walk_orders(w, data, length, more);
    // The screen is formatted while it holds an attribute; only text and RA can take one away. A form
    // mostly has one near the start, where the search stops.
    struct_ibm_state& s = screen->ibm;
    if (w.wroteText && s.formatted) s.formatted = ibm_next_attr(screen, 0, w.size) < w.size ? 1 : 0;
}
