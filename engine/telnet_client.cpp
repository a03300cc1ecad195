// The telnet client: option negotiation, terminal type and station identity, and record framing.
#include "engine.h"

#include <cstring>
#include <string>

namespace {

struct TelnetCall {
    short station;
    struct_conn* conn;
    struct_station* st;
    struct_telclt_buf* tb;
    struct_host_record* record;
    int result = 0;
    bool t27PieceResult = false; // the result came from a cut T27 piece and lasts until the next data byte
    // A reply went out, or a cut piece was left pending by its interpreter: the call may have to stop after
    // this byte (see the end of the loop in telnet_client).
    bool mayStop = false;
};

// Every reply of the client's own goes out here, and the call may then have to stop (see stop_here).
void send_reply(TelnetCall& call, const char* bytes, int length) {
    send_socket(call.station, bytes, length);
    call.mayStop = true;
}

void send_reply(TelnetCall& call, const std::string& bytes) {
    send_reply(call, bytes.data(), static_cast<int>(bytes.size()));
}

void send_command(TelnetCall& call, BYTE command, BYTE option) {
    char reply[3] = {static_cast<char>(TEL_IAC), static_cast<char>(command), static_cast<char>(option)};
    send_reply(call, reply, 3);
}

// After a byte that sent a reply or left a piece pending: whether the call stops here, so that the step's
// replies keep to their share and a pending piece is finished before anything after it.
bool stop_here(TelnetCall& call) {
    if (!call.mayStop) return false;
    call.mayStop = false;
    return call.record->bytesLeft || StepReplyShareSpent(call.conn);
}

// Sub-negotiation data with any 255 doubled, so a name can never end the sub-negotiation early.
std::string sb_escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p) {
        out += *p;
        if (static_cast<BYTE>(*p) == TEL_IAC) out += *p;
    }
    return out;
}

void send_subnegotiation(TelnetCall& call, BYTE option, const std::string& body) {
    std::string bytes;
    bytes += static_cast<char>(TEL_IAC);
    bytes += static_cast<char>(TEL_SB);
    bytes += static_cast<char>(option);
    bytes += body;
    bytes += static_cast<char>(TEL_IAC);
    bytes += static_cast<char>(TEL_SE);
    send_reply(call, bytes);
}

// The station name without trailing blanks, as the location and identity replies carry it.
void copy_name_text(TelnetCall& call) {
    std::snprintf(call.tb->nameText, sizeof call.tb->nameText, "%s", call.conn->stationName);
    size_t n = std::strlen(call.tb->nameText);
    while (n > 0 && call.tb->nameText[n - 1] == ' ')
        call.tb->nameText[--n] = 0;
}

int deliver(TelnetCall& call, BYTE pieceMarker) {
    struct_telclt_buf* tb = call.tb;
    struct_host_record* rec = call.record;
    int type = call.st->termType;
    rec->recordClass = 9;
    rec->recordKind = 1;
    rec->stationNumber = call.st->stationNumber;
    std::memset(rec->reserved2, 0, sizeof rec->reserved2);
    rec->reserved4 = 0;
    rec->reserved7 = 0;
    rec->auxByte = g_stationAux ? g_stationAux[call.station].auxByte : 0;
    int length = tb->recordLength;
    bool ibm = type == TT_IBM3270 || type == TT_IBM5250;
    BYTE marker = pieceMarker ? pieceMarker : ibm ? RECORD_MARK_IBM : 0;
    int pos = 0;
    if (marker) rec->data[pos++] = static_cast<char>(marker);
    std::memcpy(rec->data + pos, tb->recordData, static_cast<size_t>(length));
    rec->length = static_cast<short>(length + pos);
    rec->bytesLeft = rec->length;
    if (!ibm && type != TT_TD830 && type != TT_VT100 && call.conn->traceLevel)
        LogPrintf("VLTELCLT: unrecognized termtype %d", type);
    // Only a record's end lets the next call clear recordDone: a T27 record's rest after its ETX stays
    // dropped however the reads and steps fall between its pieces.
    if (!pieceMarker) call.st->recordDelivered = 1;
    int interpreted = 0;
    switch (type) {
    case TT_IBM3270: interpreted = IBM3270FromHost(call.station, rec); break;
    case TT_IBM5250: interpreted = IBM5250FromHost(call.station, rec); break;
    case TT_TD830:
    case TT_VT100:
        interpreted = em_from_host_delivered(call.station, rec, pieceMarker == RECORD_MARK_T27_PIECE);
        break;
    default: rec->bytesLeft = 0; break;
    }
    tb->recordLength = 0;
    // A piece its interpreter has not finished must be finished before the next record replaces it.
    if (rec->bytesLeft) call.mayStop = true;
    return interpreted;
}

void append_data(struct_telclt_buf* tb, BYTE c) {
    tb->recordData[tb->recordLength++] = static_cast<char>(c);
}

void data_byte(TelnetCall& call, BYTE c) {
    struct_telclt_buf* tb = call.tb;
    if (call.t27PieceResult) {
        call.result = 0;
        call.t27PieceResult = false;
    }
    if (tb->recordLength < RECORD_CUT_LENGTH) {
        append_data(tb, c);
        return;
    }
    bool full = tb->recordLength >= RECORD_AREA_SIZE;
    switch (call.st->termType) {
    case TT_IBM3270: deliver(call, RECORD_MARK_IBM_PIECE); break;
    case TT_IBM5250:
        if (full || c == 0x01 || c == 0x02 || c == 0x04 || c == 0x11 || c == 0x13 || c == 0x1D)
            deliver(call, RECORD_MARK_IBM_PIECE);
        break;
    case TT_TD830:
        if (full || c == 0x27) {
            int r = deliver(call, RECORD_MARK_T27_PIECE);
            if (r) {
                call.result = r;
                call.t27PieceResult = true;
            }
        }
        break;
    default: tb->recordLength = 0; break;
    }
    append_data(tb, c);
}

// Data bytes from `from` up to the next IAC, as many as fit below the cut length, appended at once: the same
// as handing each to data_byte while no cut rule applies. Returns how many were taken (at least one).
int data_run(TelnetCall& call, const char* from, int available) {
    struct_telclt_buf* tb = call.tb;
    int room = RECORD_CUT_LENGTH - tb->recordLength;
    int span = available < room ? available : room;
    const void* iac = std::memchr(from, TEL_IAC, static_cast<size_t>(span));
    int run = iac ? static_cast<int>(static_cast<const char*>(iac) - from) : span;
    if (call.t27PieceResult) {
        call.result = 0;
        call.t27PieceResult = false;
    }
    std::memcpy(tb->recordData + tb->recordLength, from, static_cast<size_t>(run));
    tb->recordLength = static_cast<short>(tb->recordLength + run);
    return run;
}

void terminal_type_request(TelnetCall& call) {
    struct_station* st = call.st;
    // Once the list is used up the last type offered is repeated: a host asks until it hears a name twice.
    int next = st->tryIndex + 1;
    if (next < static_cast<int>(sizeof st->tryList) && st->tryList[next] != TT_END && st->tryList[next] < 8) {
        st->tryIndex = static_cast<short>(next);
        st->termType = st->tryList[next];
    }
    if (st->termType == TT_NONE || st->termType >= 8) return;
    const struct_term_type& row = g_termTypes[st->termType];
    SetScreenSize(call.conn, row.columns, row.rows);
    std::string name = row.name;
    if (st->termType == TT_IBM3270 && call.conn->appendStation && call.conn->stationName[0])
        name = (name + "@" + call.conn->stationName).substr(0, 31);
    send_subnegotiation(call, TELOPT_TTYPE, std::string(1, '\0') + sb_escaped(name.c_str()));
}

void identity_from_host(TelnetCall& call) {
    struct_telclt_buf* tb = call.tb;
    if (g_debugLevel) LogPrintf("Conn %d IDENTITY from host is '%s'", call.station, tb->sbData);
    const char* found = std::strstr(tb->sbData, "NEWSTN=");
    if (!found) {
        if (g_debugLevel) LogText("Warning: response to IDENTITY did not include NEWSTN=");
        return;
    }
    found += 7;
    char* name = call.conn->stationName;
    size_t n = 0;
    while (found[n] && found[n] != '&' && n < 31) {
        name[n] = found[n];
        ++n;
    }
    name[n] = 0;
}

void subnegotiation_end(TelnetCall& call) {
    switch (call.tb->sbOption) {
    case TELOPT_TTYPE: terminal_type_request(call); break;
    case TELOPT_IDENTITY: identity_from_host(call); break;
    default: break;
    }
    call.tb->sbOption = 0;
    call.tb->state = TS_DATA;
}

void option_do(TelnetCall& call, BYTE o) {
    struct_telclt_buf* tb = call.tb;
    if (o >= TELOPT_COUNT || !(tb->optionFlags[o] & TOF_MAY_LOCAL)) {
        send_command(call, TEL_WONT, o);
        return;
    }
    if (!(tb->optionFlags[o] & TOF_LOCAL_ON)) {
        send_command(call, TEL_WILL, o);
        tb->optionFlags[o] |= TOF_LOCAL_ON;
    }
    if (o == TELOPT_SNDLOC) {
        copy_name_text(call);
        send_subnegotiation(call, TELOPT_SNDLOC, sb_escaped(tb->nameText));
    } else if (o == TELOPT_IDENTITY) {
        copy_name_text(call);
        std::string text = "STN=";
        text += tb->nameText;
        if (call.conn->identity[0]) {
            text += '&';
            text += call.conn->identity;
        }
        send_subnegotiation(call, TELOPT_IDENTITY, std::string(1, '\0') + sb_escaped(text.c_str()));
    }
}

} // namespace

void reset_telnet_state(struct_telclt_buf* tb) {
    std::memset(tb->optionFlags, 0, sizeof tb->optionFlags);
    tb->optionFlags[TELOPT_BINARY] = TOF_MAY_LOCAL | TOF_MAY_REMOTE;
    tb->optionFlags[TELOPT_ECHO] = TOF_MAY_LOCAL | TOF_MAY_REMOTE;
    tb->optionFlags[TELOPT_SGA] = TOF_MAY_LOCAL | TOF_MAY_REMOTE;
    tb->optionFlags[TELOPT_SNDLOC] = TOF_MAY_LOCAL;
    tb->optionFlags[TELOPT_TTYPE] = TOF_MAY_LOCAL;
    tb->optionFlags[TELOPT_EOR] = TOF_MAY_LOCAL | TOF_MAY_REMOTE;
    tb->optionFlags[TELOPT_IDENTITY] = TOF_MAY_LOCAL | TOF_MAY_REMOTE;
    tb->state = TS_DATA;
    tb->recordLength = 0;
    tb->sbOption = 0;
    tb->sbCount = 0;
    tb->sbData[0] = 0;
}

int telnet_client(short station, short signal, const char* data, short size, struct_host_record* record,
                  int* remaining) {
    *remaining = 0;
    TelnetCall call;
    call.station = station;
    call.conn = ConnForStation(station);
    call.st = StationFor(station);
    call.record = record;
    if (!call.conn || !call.st || signal != SG_DATA || size <= 0 || !data) return 0;
    if (call.st->telcltBuf < 1 && !telclt_alloc_screen_buf(&call.st->telcltBuf)) call.st->telcltBuf = -1;
    call.tb = TelnetBuffer(station);
    if (!call.tb) {
        // Without its state the client cannot follow the stream; the bytes are dropped.
        if (call.conn->traceLevel) LogPrintf("telnet_client: no telnet buffer for station %d", station);
        return 0;
    }
    struct_telclt_buf* tb = call.tb;
    if (call.st->recordDelivered) {
        call.st->recordDelivered = 0;
        call.st->recordDone = 0;
    }

    for (int i = 0; i < size; ++i) {
        BYTE c = static_cast<BYTE>(data[i]);
        switch (tb->state) {
        case TS_DATA:
            if (c == TEL_IAC)
                tb->state = TS_IAC;
            else if (tb->recordLength < RECORD_CUT_LENGTH)
                i += data_run(call, data + i, size - i) - 1;
            else
                data_byte(call, c);
            break;
        case TS_IAC:
            tb->state = TS_DATA;
            switch (c) {
            case TEL_EOR: {
                int r = deliver(call, 0);
                call.result = r > 1 ? r : 1;
                *remaining = size - (i + 1);
                return call.result;
            }
            case TEL_SE:
            case TEL_GA:
            case TEL_NOP:
            case TEL_DM:
            case TEL_BRK:
            case TEL_IP:
            case TEL_EC:
            case TEL_EL: break;
            case TEL_AO: {
                char dm[2] = {static_cast<char>(TEL_IAC), static_cast<char>(TEL_DM)};
                send_reply(call, dm, 2);
                break;
            }
            case TEL_AYT: send_reply(call, "\n\aHELLO\a\n"); break;
            case TEL_SB:
                tb->sbOption = 0;
                tb->state = TS_SB;
                break;
            case TEL_WILL: tb->state = TS_WILL; break;
            case TEL_WONT: tb->state = TS_WONT; break;
            case TEL_DO: tb->state = TS_DO; break;
            case TEL_DONT: tb->state = TS_DONT; break;
            case TEL_IAC: data_byte(call, c); break;
            default:
                if (call.conn->traceLevel) LogPrintf("Unrecognized telnet option: %x", c);
                data_byte(call, c);
                break;
            }
            break;
        case TS_WILL: {
            tb->state = TS_DATA;
            bool stop = c == TELOPT_EOR;
            if (stop) call.conn->negotiationDone = 1;
            if (c >= TELOPT_COUNT || !(tb->optionFlags[c] & TOF_MAY_REMOTE)) {
                send_command(call, TEL_DONT, c);
            } else if (!(tb->optionFlags[c] & TOF_REMOTE_ON)) {
                send_command(call, TEL_DO, c);
                tb->optionFlags[c] |= TOF_REMOTE_ON;
            }
            if (stop) {
                *remaining = size - (i + 1);
                return call.result;
            }
            break;
        }
        case TS_WONT:
            tb->state = TS_DATA;
            if (c < TELOPT_COUNT && (tb->optionFlags[c] & TOF_REMOTE_ON)) {
                send_command(call, TEL_DONT, c);
                tb->optionFlags[c] &= static_cast<BYTE>(~TOF_REMOTE_ON);
            }
            break;
        case TS_DO:
            tb->state = TS_DATA;
            option_do(call, c);
            break;
        case TS_DONT:
            tb->state = TS_DATA;
            if (c < TELOPT_COUNT && (tb->optionFlags[c] & TOF_LOCAL_ON)) {
                send_command(call, TEL_WONT, c);
                tb->optionFlags[c] &= static_cast<BYTE>(~TOF_LOCAL_ON);
            }
            break;
        case TS_SB:
            if (c == TEL_IAC) {
                tb->state = TS_SB_IAC;
            } else if (c == TELOPT_TTYPE) {
                tb->sbOption = TELOPT_TTYPE;
                tb->state = TS_SB_SKIP;
            } else {
                tb->sbOption = c;
                tb->state = TS_SB_CMD;
            }
            break;
        case TS_SB_CMD:
            tb->sbCommand = c;
            tb->sbCount = 0;
            std::memset(tb->sbData, 0, sizeof tb->sbData);
            tb->state = c == 1 ? TS_SB_SKIP : TS_SB_DATA;
            break;
        case TS_SB_DATA:
            if (c == TEL_IAC) {
                tb->state = TS_SB_IAC;
            } else {
                // The first 126 bytes are kept; later ones overwrite the 127th; the 128th stays a terminator.
                int at = tb->sbCount < 126 ? tb->sbCount : 126;
                tb->sbData[at] = static_cast<char>(c);
                if (tb->sbCount < 126) ++tb->sbCount;
                tb->sbData[127] = 0;
            }
            break;
        case TS_SB_SKIP:
            if (c == TEL_IAC) tb->state = TS_SB_IAC;
            break;
        case TS_SB_IAC:
            if (c == TEL_SE)
                subnegotiation_end(call);
            else
                tb->state = TS_SB;
            break;
        default: tb->state = TS_DATA; break;
        }
        if (stop_here(call)) {
            *remaining = size - (i + 1);
            return call.result;
        }
    }
    return call.result;
}

int ProcessFromHost(struct_conn* conn, char* data, int size, int* remaining) {
    int level = conn->traceLevel;
    *remaining = 0;
    if (size <= 0) return 0;
    if (size > 32767) size = 32767; // the client counts in 16 bits
    if (level > 3 || (level > 2 && size < 13)) LogDataTranslated("Rec: ", data, size);
    if (level > 1) LogPrintf("ProcessFromHost called with %d bytes", size);
    int result = telnet_client(static_cast<short>(conn->slot), SG_DATA, data, static_cast<short>(size),
                               &conn->hostRecord, remaining);
    if (*remaining > 0) {
        if (level > 1) LogPrintf("telnet_client returned %d rembytes for slot %d", *remaining, conn->slot);
        std::memmove(data, data + size - *remaining, static_cast<size_t>(*remaining));
    }
    if (level > 4) LogPrintf("ProcessFromHost on conn %d returning %d", conn->slot, result);
    return result;
}
