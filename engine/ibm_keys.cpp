// IBM keys: the AID of each key and what each key sends from a 3270 or 5250 station.
#include "engine.h"
#include "ibm_out.h"

#include <cstring>

// By IBM key code: PF1-PF24, PA1-PA3, Clear.
const BYTE g_aid3270[29] = {
    0x00, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x7B, 0x7C, 0xC1, 0xC2,
    0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0x4A, 0x4B, 0x4C, 0x6C, 0x6E, 0x6B, 0x6D,
};

// By IBM key code: F1-F24, Clear, Roll Down, Roll Up.
const BYTE g_aid5250[69] = {
    0x00, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0xB1,
    0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0x00, 0x00, 0x00,
    0xBD, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF4, 0xF5,
};

void ibm_key_to_aid(struct_screen_buf* screen, int key) {
    BYTE aid;
    if (GetTermType(screen->ibm.ibmStation) == TT_IBM5250) {
        bool mapped = (key >= IBM_KEY_PF1 && key <= IBM_KEY_PF24) || key == IBM_KEY_CLEAR ||
                      key == IBM_KEY_ROLL_DOWN || key == IBM_KEY_ROLL_UP;
        aid = mapped ? g_aid5250[key] : static_cast<BYTE>(AID_5250_ENTER);
    } else {
        aid = key >= IBM_KEY_PF1 && key <= IBM_KEY_CLEAR ? g_aid3270[key] : static_cast<BYTE>(AID_ENTER);
    }
    screen->ibm.aid = aid;
}

namespace {
// Sets the AID and, in command mode, builds the station's AID record and sends it; 1 when sent.
int send_aid_key(struct_conn* conn, struct_screen_buf* screen, int key, int type) {
    ibm_key_to_aid(screen, key);
    if (!screen->ibm.cmdMode) return 0;
    if (type == TT_IBM5250)
        ibm5250_send_aid(conn, screen);
    else
        ibm3270_read_modified(conn, screen);
    return ibm_flush_output(conn, screen, 1);
}

void clear_screen(struct_conn* conn, struct_screen_buf* screen) {
    std::memset(screen->screen, 0, static_cast<size_t>(ibm_screen_size(conn)));
    screen->ibm.formatted = 0;
    screen->ibm.writeAddr = 0;
}

// Clear empties the screen; once the AID went out the cursor goes home.
int clear_key(struct_conn* conn, struct_screen_buf* screen, int type) {
    clear_screen(conn, screen);
    int sent = send_aid_key(conn, screen, IBM_KEY_CLEAR, type);
    if (sent) screen->cursor = 0;
    return sent;
}

int do_3270_key(struct_conn* conn, struct_screen_buf* screen, int key) {
    switch (key) {
    case IBM_KEY_CLEAR: return clear_key(conn, screen, TT_IBM3270);
    case IBM_KEY_SYSREQ:
        clear_screen(conn, screen);
        screen->cursor = 0;
        screen->ibm.cmdMode = screen->ibm.cmdMode ? 0 : 1;
        ibm_out_byte(screen, 0x01);
        ibm_out_byte(screen, 0x81);
        return ibm_flush_output(conn, screen, 1);
    case IBM_KEY_ENTER: return send_aid_key(conn, screen, key, TT_IBM3270);
    default:
        if (key >= IBM_KEY_PF1 && key <= IBM_KEY_PA3) return send_aid_key(conn, screen, key, TT_IBM3270);
        return 0; // Attn and the 5250 keys send nothing here
    }
}

int do_5250_key(struct_conn* conn, struct_screen_buf* screen, int key) {
    switch (key) {
    case IBM_KEY_CLEAR: return clear_key(conn, screen, TT_IBM5250);
    case IBM_KEY_ATTN: ibm5250_attn_record(conn, screen); return ibm_flush_output(conn, screen, 1);
    case IBM_KEY_SYSREQ_5250: ibm5250_sysreq_record(conn, screen); return ibm_flush_output(conn, screen, 1);
    case IBM_KEY_HELP:
        if (screen->ibm.errorCode) {
            ibm5250_help_record(conn, screen, screen->ibm.errorCode);
        } else {
            screen->ibm.aid = AID_5250_HELP;
            ibm5250_send_aid(conn, screen);
        }
        return ibm_flush_output(conn, screen, 1);
    case IBM_KEY_ENTER:
    case IBM_KEY_ROLL_DOWN:
    case IBM_KEY_ROLL_UP: return send_aid_key(conn, screen, key, TT_IBM5250);
    default:
        if (key >= IBM_KEY_PF1 && key <= IBM_KEY_PF24) return send_aid_key(conn, screen, key, TT_IBM5250);
        return 0; // PA keys and the 3270 SysReq are not 5250 keys
    }
}
} // namespace

int DoIBMKey(struct_conn* conn, struct_screen_buf* screen, int key) {
    if (!conn || !screen) return 0;
    switch (GetTermType(conn->slot)) {
    case TT_IBM3270: return do_3270_key(conn, screen, key);
    case TT_IBM5250: return do_5250_key(conn, screen, key);
    default:
        // Other stations build nothing; only the AID in the page changes.
        ibm_key_to_aid(screen, key);
        return 0;
    }
}

int SendIBMKey(int slot, int key) {
    struct_conn* conn = ConnForStation(slot);
    struct_screen_buf* screen = LoadIBMScreen(slot);
    if (!conn || !screen) return 0;
    IbmOutRoom out;
    ibm_begin_output(screen, out.record());
    int sent = DoIBMKey(conn, screen, key);
    ibm_end_output(screen);
    return sent;
}
