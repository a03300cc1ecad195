// Typing on an IBM screen: characters go into input fields and mark them modified; Tab and Backspace move.
#include "engine.h"

namespace {
bool is_attr(const struct_screen_buf* screen, int position) {
    return (static_cast<BYTE>(screen->screen[position]) & IBM_ATTR) != 0;
}

// The start of the next input field, looked for from the cursor before the key.
int next_input_field_start(struct_conn* conn, struct_screen_buf* screen, int before, int size) {
    int start = ibm_next_input_field(conn, screen, before) + 1;
    return start >= size ? 0 : start;
}
} // namespace

int ibm_enter_char(struct_conn* conn, int character) {
    struct_screen_buf* screen = conn ? LoadIBMScreen(conn->slot) : nullptr;
    int size = ibm_screen_size(conn);
    if (!screen || size < 1) return 0;
    int before = ibm_cursor(screen, size);
    int cursor = before;
    int c = character & 0xFF;
    auto range = [&]() { return (before << 16) | cursor; };
    auto finish = [&](int position) {
        cursor = position;
        screen->cursor = static_cast<short>(cursor);
        return range();
    };

    if (c == 0x09) return finish(next_input_field_start(conn, screen, before, size));
    if (c == 0x08) return finish(cursor == 0 ? size - 1 : cursor - 1);
    // The screen holds 7-bit characters; bit 7 marks an attribute, so a wider character cannot be stored.
    if (c >= 0x80) return range();

    conn->keyChangedScreen = 1;
    bool is5250 = GetTermType(conn->slot) == TT_IBM5250;
    int attrPos = ibm_find_field_attr(conn, screen, cursor);
    BYTE attr = attrPos >= 0 ? static_cast<BYTE>(screen->screen[attrPos]) : 0;
    unsigned short word = attrPos >= 0 ? static_cast<unsigned short>(screen->ibmAttrs[attrPos]) : 0;
    int fieldLength = word & IBM_FW_LENGTH;
    // 5250: the position just after the field's data; after the last position that is position 0.
    int afterField = (attrPos + fieldLength + 1) % size;

    if (!is5250 && (attr & IBM_ATTR_PROTECTED)) {
        if (is_attr(screen, cursor)) return finish(next_input_field_start(conn, screen, before, size));
        return range();
    }
    if (is5250 && (word & IBM_FW_BYPASS)) {
        if (cursor == afterField) return finish(next_input_field_start(conn, screen, before, size));
        return range();
    }
    // An attribute byte is never overwritten by typing.
    if (is_attr(screen, cursor)) return finish(next_input_field_start(conn, screen, before, size));

    if (is5250 && screen->insertMode && attrPos >= 0) {
        int last = attrPos + fieldLength;
        if (last >= size) last = size - 1;
        for (int p = last; p > cursor; --p)
            screen->screen[p] = screen->screen[p - 1];
    }
    screen->screen[cursor] = static_cast<char>(c);
    if (is5250 && (word & IBM_FW_MANDATORY_EXIT) && cursor == attrPos + fieldLength)
        conn->keyChangedScreen = 2;
    else
        cursor = cursor + 1 >= size ? 0 : cursor + 1;
    if (attrPos >= 0)
        screen->screen[attrPos] =
            static_cast<char>(static_cast<BYTE>(screen->screen[attrPos]) | IBM_ATTR_MODIFIED);

    if (is5250) {
        if (attrPos >= 0 && cursor == afterField) cursor = next_input_field_start(conn, screen, before, size);
    } else {
        // An auto-skip attribute (protected and numeric) sends the cursor on to the next input field; any
        // other is stepped over, each of a row of them, so the cursor rests on the first position after them.
        for (int n = 0; n < size && is_attr(screen, cursor); ++n) {
            BYTE reached = static_cast<BYTE>(screen->screen[cursor]);
            if ((reached & IBM_ATTR_AUTO_SKIP) == IBM_ATTR_AUTO_SKIP) {
                cursor = next_input_field_start(conn, screen, before, size);
                break;
            }
            cursor = cursor + 1 >= size ? 0 : cursor + 1;
        }
    }
    return finish(cursor);
}
