// The outbound record the IBM interpreters and keys build their replies in, and the framing that sends it.
// Only the engine's own files build records, so this is not part of engine.h.
#pragma once

#include "engine.h"

void ibm_begin_output(struct_screen_buf* screen, struct_ibm_out_record* record);
void ibm_end_output(struct_screen_buf* screen);
// The outbound record an entry point builds its replies in, for the length of the call. The records are
// kept per thread and handed out again, the innermost call taking the next one, so a call does not set up
// a record of that size on its stack each time.
class IbmOutRoom {
  public:
    IbmOutRoom();
    ~IbmOutRoom();
    IbmOutRoom(const IbmOutRoom&) = delete;
    IbmOutRoom& operator=(const IbmOutRoom&) = delete;
    struct_ibm_out_record* record() const { return m_record; }

  private:
    struct_ibm_out_record* m_record;
};
// Appends one byte to the outbound record; 0 when there is no record or no room.
int ibm_out_byte(struct_screen_buf* screen, int byte);
// As many of the bytes as the record has room for, like ibm_out_byte for each; returns how many went in.
int ibm_out_bytes(struct_screen_buf* screen, const char* data, int count);
// Each of the bytes through the table, as many as the record has room for; returns how many went in.
int ibm_out_mapped(struct_screen_buf* screen, const char* data, int count, const BYTE* table);
// Appends to the outbound record as ibm_out_byte does, dropping what finds no room, without a call per
// byte; the record's position moves on when the writer goes. Nothing else may append while it lives.
class IbmOutWriter {
  public:
    explicit IbmOutWriter(struct_screen_buf* screen)
        : m_state(screen->ibm), m_pos(screen->ibm.outPos), m_end(m_pos ? screen->ibm.outEnd : nullptr) {}
    ~IbmOutWriter() {
        if (m_pos) m_state.outPos = m_pos;
    }
    IbmOutWriter(const IbmOutWriter&) = delete;
    IbmOutWriter& operator=(const IbmOutWriter&) = delete;
    bool full() const { return m_pos >= m_end; }
    void put(BYTE byte) {
        if (m_pos < m_end) *m_pos++ = static_cast<char>(byte);
    }
    // A 12-bit buffer address in two address codes.
    void address(int address) {
        put(g_addrCodes[(address >> 6) & 0x3F]);
        put(g_addrCodes[address & 0x3F]);
    }

  private:
    struct_ibm_state& m_state;
    char* m_pos;
    char* m_end;
};
int ibm_flush_output(struct_conn* conn, struct_screen_buf* screen, int send);
int ibm_send_record_eor(struct_screen_buf* screen, struct_ibm_out_record* record);
int ibm_send_record(int station, struct_ibm_out_record* record);

// A table of the 256 bytes a screen position can hold in their form in a reply, which its build function
// makes from the translate tables. Each reply builder names a table of its own, per thread as the outbound
// records are kept (`thread_local IbmReplyForm name{build};`); it is made at its first use and again
// whenever the translate tables have changed since.
class IbmReplyForm {
  public:
    using Build = void (*)(BYTE* form);
    explicit constexpr IbmReplyForm(Build build) : m_build(build) {}
    IbmReplyForm(const IbmReplyForm&) = delete;
    IbmReplyForm& operator=(const IbmReplyForm&) = delete;
    const BYTE* get() {
        const unsigned generation = TranslateTablesGeneration();
        if (m_builtFor != generation) {
            m_build(m_form);
            m_builtFor = generation;
        }
        return m_form;
    }

  private:
    Build m_build;
    unsigned m_builtFor = 0; // generations count from 1
    BYTE m_form[256] = {};
};
