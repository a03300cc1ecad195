/*
 * Builds a table of byte flags, one row per terminal type and one column per function code, that
 * GetFlags reads. Init zeroes it, then selects one row at a time and marks inclusive ranges of
 * codes through SetFlags. SetFlags writes into whichever row was selected last, so codes that no
 * range covers stay 0.
 */
#include "func_availability.h"

#include "engine.h"

#include <cstring>

Cfunc_availability g_funcAvailability;

void Cfunc_availability::Init() {
    std::memset(m_flags, 0, sizeof m_flags);
    struct Range {
        int first, last;
    };
    auto mark = [this](int row, std::initializer_list<Range> ranges) {
        m_selectedRow = row;
        for (const Range& r : ranges)
            for (int func = r.first; func <= r.last; ++func)
                SetFlags(func, 1);
    };
    mark(TT_TD830, {{TF_UP, TF_BLANK_SCREEN}, {TF_USER_MACRO01, TF_END_OF_LINE}});
    mark(TT_IBM3270, {{TF_UP, TF_TAB},
                      {TF_CAPTURE_ASCII, TF_ADD_SCREEN_LOG},
                      {TF_XMIT, TF_XMIT},
                      {TF_PRINT_SCREEN, TF_BACK_TAB},
                      {TF_PF01, TF_SYSTEM_REQUEST},
                      {TF_USER_MACRO01, TF_END_OF_LINE}});
    mark(TT_IBM5250, {{TF_UP, TF_TAB},
                      {TF_TOGGLE_INSERT, TF_TOGGLE_INSERT},
                      {TF_CAPTURE_ASCII, TF_ADD_SCREEN_LOG},
                      {TF_XMIT, TF_XMIT},
                      {TF_PRINT_SCREEN, TF_BACK_TAB},
                      {TF_PF01, TF_ROLL_DOWN},
                      {TF_USER_MACRO01, TF_RESET}});
}

void Cfunc_availability::SetFlags(int func, BYTE flags) {
    if (func < 0 || func >= COLUMNS || m_selectedRow < 0 || m_selectedRow >= ROWS) return;
    // Bit 0 is forced on, so a marked entry reads as non-zero even when flags is 0.
    m_flags[m_selectedRow][func] = static_cast<BYTE>(flags | 1);
}

BYTE Cfunc_availability::GetFlags(int func, int termType) const {
    if (func < 0 || func >= COLUMNS || termType < 0 || termType >= ROWS) return 0;
    return m_flags[termType][func];
}
