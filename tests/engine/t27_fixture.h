// A T27 station on a live slot of the engine fixture, with page, cell and host-record helpers.
#pragma once

#include "engine_fixture.h"

#include <cstring>
#include <string>

namespace t27test {

inline const std::string ESC = "\x1b", US = "\x1f", RS = "\x1e", GS = "\x1d", FS = "\x1c", ETX = "\x03";
inline const std::string EOR = "\xff\xef", GA = "\xff\xf9";

// ASCII text as the host sends it: every byte through Asc2Ebc.
inline std::string ebcdic(const std::string& ascii) {
    std::string out(ascii);
    for (char& c : out)
        c = static_cast<char>(Asc2Ebc[static_cast<BYTE>(c)]);
    return out;
}

class T27Station : public enginetest::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        conn = LiveSlot(TT_TD830, TT_TD830, &hostEnd);
        slot = conn->slot;
        st = StationFor(slot);
    }

    void TearDown() override {
        g_dontSendBackCande = 0;
        EngineTest::TearDown();
    }

    struct_screen_buf* page(int n) { return PageBuffer(slot, n); }
    struct_screen_buf* current() { return page(st->currentPage); }

    // One host record, given in ASCII, through the interpreter.
    short host(const std::string& text) {
        struct_host_record record{};
        std::string data = ebcdic(text);
        std::memcpy(record.data, data.data(), data.size());
        record.length = static_cast<short>(data.size());
        record.bytesLeft = record.length;
        return em_from_host(slot, &record);
    }

    // Cursor-address sequence for a position.
    static std::string at(int position) {
        return ESC + "\"" + static_cast<char>(32 + position % 80) + static_cast<char>(32 + position / 80);
    }

    void put(int n, int position, const std::string& text) {
        std::memcpy(page(n)->screen + position, text.data(), text.size());
    }
    void put(int position, const std::string& text) { put(st->currentPage, position, text); }
    std::string cells(int position, int count) { return std::string(current()->screen + position, count); }
    std::string row(int r) { return cells(r * 80, 80); }
    static std::string padded(const std::string& text, size_t width = 80) {
        return text + std::string(width - text.size(), ' ');
    }

    // Everything the engine has sent since the last call.
    std::string wire() { return Drain(hostEnd); }

    int slot = 0;
    struct_conn* conn = nullptr;
    struct_station* st = nullptr;
    int hostEnd = -1;
};

} // namespace t27test
