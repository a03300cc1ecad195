// Write To Display orders: header, addresses, fields and text onto the IBM screen. Every position the host
// names is checked against the screen here; nothing runs past the last position or wraps to the first.
#include "engine.h"

namespace {
enum : BYTE {
    ORDER_SOH = 0x01,
    ORDER_RA = 0x02,
    ORDER_SBA = 0x11,
    ORDER_IC = 0x13,
    ORDER_SF = 0x1D,
    FIRST_ATTRIBUTE = 0x20,
    LAST_ATTRIBUTE = 0x3F,
    WORD_KIND = 0xC0, // top bits of a format word's first byte: 01 FFW, 10 and 11 FCW, 00 the attribute
    WORD_FFW = 0x40,
    FFW_BYPASS = 0x20,
    FFW_MODIFIED = 0x08,
    FFW_SHIFT = 0x07,
    FFW_SIGNED_NUMERIC = 0x07,
    FFW_EXIT_REQUIRED = 0x40,
    FFW_ADJUST = 0x07,
    FFW_ADJUST_ZERO_FILL = 0x05,
    FFW_ADJUST_BLANK_FILL = 0x06,
    END_OF_FIELD_ATTRIBUTE = 0xA0, // protected, normal
};

struct Writer {
    struct_conn* conn;
    struct_screen_buf* screen;
    int size;

    int addr() const { return screen->ibm.writeAddr; }
    bool on_screen(int position) const { return position >= 0 && position < size; }
    void set_addr(int position) { screen->ibm.writeAddr = static_cast<short>(position); }
    // Stores at the write address and steps on; past the last position nothing is stored.
    void put(BYTE value) {
        int p = addr();
        if (!on_screen(p)) return;
        screen->screen[p] = static_cast<char>(value);
        set_addr(p + 1);
    }
};

BYTE host_char(BYTE ebcdic) {
    return static_cast<BYTE>(Ebc2Asc[ebcdic] & 0x7F);
}

void start_of_header(Writer& w, const BYTE* order, int present) {
    ibm5250_bypass_all(w.conn, w.screen);
    int declared = present > 1 ? order[1] : 0;
    struct_ibm_state& s = w.screen->ibm;
    if (declared > 4 && present > 4) s.firstReadField = order[4];
    if (declared > 6 && present > 8) {
        // Ninth byte F1-F8, eighth F9-F16, seventh F17-F24, bit 0 first.
        for (int k = 0; k < 24; ++k)
            s.fkeyMask[k] = static_cast<BYTE>((order[8 - k / 8] >> (k % 8)) & 1);
    }
}

// A field defined at `at` ends every field defined before it that holds `at`, just before the new attribute,
// so typing (which goes by the nearest attribute) and the reads (which step by field lengths) agree on
// whose position it is. The end attribute of such a field goes too when it lies inside the new field's
// `length` data positions, where it would split the new field.
void end_fields_holding(Writer& w, int at, int length) {
    for (int p = ibm_prev_attr(w.screen, at - 1); p >= 0; p = ibm_prev_attr(w.screen, p - 1)) {
        unsigned short word = static_cast<unsigned short>(w.screen->ibmAttrs[p]);
        int held = word & IBM_FW_LENGTH;
        if (p + held < at) continue;
        int oldEnd = p + held + 1;
        if (oldEnd <= at + length && w.on_screen(oldEnd) &&
            static_cast<BYTE>(w.screen->screen[oldEnd]) == END_OF_FIELD_ATTRIBUTE &&
            (w.screen->ibmAttrs[oldEnd] & IBM_FW_LENGTH) == 0)
            w.screen->screen[oldEnd] = 0;
        w.screen->ibmAttrs[p] = static_cast<short>((word & ~IBM_FW_LENGTH) | (at - p - 1));
    }
}

// SF at data[0]; returns the bytes it takes.
int start_of_field(Writer& w, const BYTE* data, int length) {
    int i = 1;
    unsigned int word = 0;
    BYTE attrBits = 0;
    bool formatWord = false;
    while (i < length && (data[i] & WORD_KIND) != 0) {
        if (i + 1 >= length) return length;
        BYTE b1 = data[i];
        BYTE b2 = data[i + 1];
        if ((b1 & WORD_KIND) == WORD_FFW) {
            formatWord = true;
            if (b1 & FFW_BYPASS) word |= IBM_FW_BYPASS;
            if (b1 & FFW_MODIFIED) attrBits |= IBM_ATTR_MODIFIED;
            if ((b1 & FFW_SHIFT) == FFW_SIGNED_NUMERIC) {
                attrBits |= IBM_ATTR_NUMERIC;
                word |= IBM_FW_MANDATORY_EXIT;
            }
            // Right-adjust fills with zeros unless the blank-fill bit says blanks; 7 (mandatory fill) is
            // no adjustment.
            switch (b2 & FFW_ADJUST) {
            case FFW_ADJUST_ZERO_FILL: word |= IBM_FW_MANDATORY_EXIT | IBM_FW_RIGHT_ADJUST; break;
            case FFW_ADJUST_BLANK_FILL:
                word |= IBM_FW_MANDATORY_EXIT | IBM_FW_RIGHT_ADJUST | IBM_FW_BLANK_FILL;
                break;
            default: break;
            }
            if (b2 & FFW_EXIT_REQUIRED) word |= IBM_FW_MANDATORY_EXIT;
        }
        i += 2;
    }
    if (i + 3 > length) return length;
    BYTE hostAttr = data[i];
    unsigned int fieldLength = (static_cast<unsigned int>(data[i + 1]) << 8) | data[i + 2];
    i += 3;

    int at = w.addr();
    if (!w.on_screen(at)) return i;
    BYTE attr = IBM_ATTR | attrBits;
    // Without a format word the field is output only.
    if (!formatWord) {
        attr |= IBM_ATTR_PROTECTED;
        word |= IBM_FW_BYPASS;
    }
    attr |= ibm5250_attr_from_host(hostAttr);
    unsigned short fitted = ibm5250_fit_field_word(w.conn, at, word | (fieldLength & IBM_FW_LENGTH));
    int end = at + 1 + (fitted & IBM_FW_LENGTH);
    // A field defined before at a later position, up to the one just after this field's data, ends this one
    // just before its attribute, for the same reason an earlier field is ended by this one; that attribute
    // then ends it and is kept, never replaced by an end attribute.
    bool endedByNext = false;
    const int scanEnd = end < w.size ? end + 1 : w.size;
    for (int q = ibm_next_attr(w.screen, at + 1, scanEnd); q < scanEnd;
         q = ibm_next_attr(w.screen, q + 1, scanEnd)) {
        // An end attribute, or one that starts no field, holds no length.
        if ((w.screen->ibmAttrs[q] & IBM_FW_LENGTH) == 0) continue;
        fitted = static_cast<unsigned short>((fitted & ~IBM_FW_LENGTH) | (q - at - 1));
        end = q;
        endedByNext = true;
        break;
    }
    end_fields_holding(w, at, fitted & IBM_FW_LENGTH);
    w.screen->screen[at] = static_cast<char>(attr);
    w.screen->ibmAttrs[at] = static_cast<short>(fitted);
    w.set_addr(at + 1);
    if (!endedByNext && w.on_screen(end)) w.screen->screen[end] = static_cast<char>(END_OF_FIELD_ATTRIBUTE);
    return i;
}

// An attribute byte outside SF.
void plain_attribute(Writer& w, BYTE hostAttr) {
    int at = w.addr();
    if (!w.on_screen(at)) return;
    BYTE old = static_cast<BYTE>(w.screen->screen[at]);
    BYTE kept = IBM_ATTR_PROTECTED;
    if (old & IBM_ATTR) {
        kept = old & IBM_ATTR_PROTECTED;
    } else {
        // A new attribute here starts no field of its own.
        w.screen->ibmAttrs[at] = 0;
    }
    w.put(ibm5250_attr_from_host(hostAttr) | kept);
}
} // namespace

BYTE ibm5250_attr_from_host(BYTE a) {
    if ((a & 0x07) == 0x07) return IBM_ATTR | IBM_ATTR_NON_DISPLAY;
    BYTE attr = IBM_ATTR;
    if (a & 0x02) attr |= IBM_ATTR_INTENSIFIED;
    if (a & 0x08)
        attr |= IBM_ATTR_BLINK;
    else if (a & 0x01)
        attr |= IBM_ATTR_REVERSE;
    else if (a & 0x04)
        attr |= IBM_ATTR_UNDERSCORE;
    return attr;
}

int ibm5250_wtd_orders(struct_conn* conn, struct_screen_buf* screen, const BYTE* data, int length) {
    Writer w{conn, screen, ibm_screen_size(conn)};
    int i = 0;
    while (i < length) {
        BYTE b = data[i];
        int left = length - i;
        switch (b) {
        case IBM5250_ESC: return i;
        case ORDER_SOH: {
            int take = left > 1 ? 2 + data[i + 1] : left;
            if (take > left) take = left;
            start_of_header(w, data + i, take);
            i += take;
            break;
        }
        case ORDER_RA:
            if (left < 4) return length;
            {
                int to = ibm5250_address(conn, data[i + 1], data[i + 2]);
                BYTE c = host_char(data[i + 3]);
                int from = w.addr();
                if (to >= 0 && from >= 0 && from <= to) {
                    for (int p = from; p <= to; ++p)
                        screen->screen[p] = static_cast<char>(c);
                    w.set_addr(to + 1);
                }
            }
            i += 4;
            break;
        case ORDER_SBA:
        case ORDER_IC:
            if (left < 3) return length;
            {
                int p = ibm5250_address(conn, data[i + 1], data[i + 2]);
                if (b == ORDER_IC) {
                    if (p >= 0) screen->cursor = static_cast<short>(p);
                } else {
                    // Text for a position off the screen is dropped until the next good address.
                    w.set_addr(p >= 0 ? p : w.size);
                }
            }
            i += 3;
            break;
        case ORDER_SF: i += start_of_field(w, data + i, left); break;
        default:
            if (b >= FIRST_ATTRIBUTE && b <= LAST_ATTRIBUTE)
                plain_attribute(w, b);
            else
                w.put(host_char(b));
            ++i;
            break;
        }
    }
    return i;
}
