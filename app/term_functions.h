// The terminal functions and typing of a session as the view performs them, without the window: each call
// works on the engine and says what to repaint and what else the view has to do.
#pragma once

#include "engine.h"

#include <vector>

// What to repaint after a function or a typed character; positions are row x 80 + column.
struct struct_repaint {
    bool all = false;
    std::vector<int> rows;
    std::vector<int> cells;                  // positions
    std::vector<std::pair<int, int>> ranges; // first and last positions
};

struct struct_func_outcome {
    bool handled = false; // the key is consumed
    int typeChar = -1;    // a character to type through the view (Cursor Left, Carriage Return)
    bool clearSelection = false;
    bool printScreen = false;
    int playMacro = 0;  // 1-12: the user macro to play
    int sendResult = 0; // a transmit's result; above 10000 the socket failed
    int oldCursor = 0;
    int newCursor = 0;
    struct_repaint repaint;
};

// Performs one function on a connected session. ctrlDown: a Ctrl key is held (Delete Character and
// Toggle Insert do nothing then).
struct_func_outcome PerformTermFunction(struct_conn* conn, int code, bool ctrlDown);

// Types one character into a connected session; returns what to repaint.
struct_repaint TypeCharacter(struct_conn* conn, int character);

// Upper case of a Latin-1 character (a-z and the accented letters that have a capital).
int UpperCaseLatin1(int character);
