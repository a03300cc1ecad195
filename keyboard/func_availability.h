// Which terminal functions each terminal type offers: the Map Keyboard dialog lists only those, and a
// session enables its Specify, Local/Receive and Forms commands by them.
#pragma once

#include "wintypes.h"

class Cfunc_availability {
  public:
    static constexpr int ROWS = 8;     // terminal types 0 to 7
    static constexpr int COLUMNS = 79; // function codes 0 to 78

    // Clears the table, then marks the functions of T27, IBM 3270 and IBM 5250.
    void Init();
    // Marks a function in the selected row (flags with bit 0 set); codes or rows outside do nothing.
    void SetFlags(int func, BYTE flags);
    // Non-zero when the terminal type offers the function; 0 for anything outside the table.
    BYTE GetFlags(int func, int termType) const;

  private:
    BYTE m_flags[ROWS][COLUMNS] = {};
    int m_selectedRow = 0;
};

extern Cfunc_availability g_funcAvailability;
