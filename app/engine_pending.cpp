// The page-state queries of the terminal operations, until the engine carries them.
#include "engine.h"
#include "settings_link.h"

namespace {
struct_screen_buf* current_page(int station) {
    struct_station* st = StationFor(station);
    return st ? PageBuffer(station, st->currentPage) : nullptr;
}
} // namespace

int IsFormsMode(int station) {
    struct_screen_buf* page = current_page(station);
    return page && page->mode != 1 ? 1 : 0;
}

int GetInsertMode(int station) {
    struct_screen_buf* page = current_page(station);
    return page ? page->insertMode : 0;
}

BYTE GetReceiveMode(int station) {
    struct_station* st = StationFor(station);
    return st ? st->determinedPage : 0;
}
