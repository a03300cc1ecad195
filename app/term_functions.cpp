/*
 * Carries out a session's terminal functions and typed characters on the engine and reports,
 * instead of painting, what the view must repaint and do next. PerformTermFunction reads the
 * cursor before and after the function and fills a struct_func_outcome whose repaint lists always
 * hold the old and new cursor rows and cells. Work that needs the window goes back to the caller
 * as typeChar, playMacro, printScreen or sendResult. TypeCharacter does the same for one character
 * through EnterChar. A range from the engine packs the first position in its high 16 bits and the
 * last in its low 16 bits.
 */
#include "term_functions.h"

#include "session_request.h"

namespace {

// The cursor moves of Cursor Up, Down and Right: a T27 station goes local first.
void cursor_step(int station, int row, int column) {
    // On a T27 station receive mode goes off before the move; the new position is row x 80 +
    // column, so row 2, column 5 is 165.
    if (IsT27Station(station)) SetReceiveMode(station, 0);
    SetScreenCursor(station, row * 80 + column);
}

int row_count(const struct_conn* conn) {
    // The connection's row count when the engine has set one, else the clamped setting; Up and
    // Down wrap on it.
    return conn->rows > 0 ? conn->rows : ClampedScreenRows(g_screenRows);
}

} // namespace

struct_func_outcome PerformTermFunction(struct_conn* conn, int code, bool ctrlDown) {
    struct_func_outcome out;
    // An absent or unconnected session gets the default outcome: handled false, so the key is not
    // consumed.
    if (!conn || !conn->connected) return out;
    const int station = conn->slot;
    out.oldCursor = GetScreenCursor(station);
    int row, column;
    SplitCursorPosition(out.oldCursor, &row, &column);
    out.handled = true;
    int range = 0;

    switch (code) {
    // Up from row 0 wraps to the last row and Down wraps through the modulo: with 24 rows, Down
    // from row 23 gives row 0.
    case TF_UP: cursor_step(station, row == 0 ? row_count(conn) - 1 : row - 1, column); break;
    case TF_DOWN: cursor_step(station, (row + 1) % row_count(conn), column); break;
    // Cursor Left and Carriage Return are typed by the view as characters 8 and 13, not moved
    // here.
    case TF_LEFT: out.typeChar = 8; break;
    case TF_RIGHT: cursor_step(station, row, (column + 1) % 80); break;
    case TF_HOME: HomeCursor(station); break;
    case TF_TAB: DoTab(conn); break;
    case TF_RETURN: out.typeChar = 13; break;
    case TF_NEXT_PAGE:
    case TF_PREV_PAGE:
        if (IsT27Station(station)) StepPage(conn, code == TF_NEXT_PAGE ? 1 : -1);
        out.repaint.all = true;
        break;
    case TF_DELETE:
        if (!ctrlDown) range = DeleteChar(conn);
        break;
    case TF_ERASE_END_LINE:
        EraseToEndOfField(conn);
        out.repaint.all = true;
        break;
    case TF_INSERT_LINE: range = InsertLine(conn); break;
    case TF_DELETE_LINE: range = DeleteLine(conn); break;
    case TF_TOGGLE_INSERT:
        if (!ctrlDown) SetInsertMode(conn, !GetInsertMode(station));
        break;
    case TF_TOGGLE_FORMS:
        SetFormsMode(conn, !IsFormsMode(station));
        out.repaint.cells.push_back(out.oldCursor);
        out.repaint.cells.push_back(0);
        break;
    case TF_TOGGLE_RECEIVE: SetReceiveMode(station, GetReceiveMode(station) == 0 ? 1 : 0); break;
    case TF_AUTO_FLIP_LOCAL: SetAutoflipToLocal(station, !GetAutoflipToLocal(station)); break;
    case TF_SET_RECEIVE: SetReceiveMode(station, 1); break;
    case TF_SET_LOCAL: SetReceiveMode(station, 0); break;
    case TF_CAPTURE_ASCII: DumpScreenToFile(conn); break;
    case TF_ADD_SCREEN_LOG: ScreenImage(conn); break;
    case TF_SPECIFY: SendSpecify(conn); break;
    case TF_XMIT:
        out.clearSelection = true;
        out.sendResult = TransmitScreen(conn);
        break;
    case TF_XMIT_LINE:
        out.clearSelection = true;
        out.sendResult = TransmitLine(conn);
        break;
    case TF_PRINT_SCREEN: out.printScreen = true; break;
    case TF_CLEAR_SCREEN: range = ClearScreen(conn); break;
    case TF_BACK_TAB: BackTab(conn); break;
    case TF_ERASE_END_PAGE:
        EraseToEndOfPage(conn);
        out.repaint.all = true;
        break;
    case TF_BLANK_SCREEN: range = BlankScreen(conn); break;
    case TF_SYSTEM_REQUEST:
        DoKey(station, code);
        // The high half is zero here, so the range unpacks to first 0 and last screenSize - 1: the
        // whole screen.
        range = conn->screenSize > 0 ? conn->screenSize - 1 : 0;
        break;
    case TF_ROLL_UP:
    case TF_ROLL_DOWN:
        if (GetTermType(station) == TT_IBM5250) DoKey(station, code);
        out.repaint.all = true;
        break;
    case TF_RESET:
        DoKey(station, code);
        out.repaint.all = true;
        break;
    case TF_END_OF_LINE:
    case TF_FIELD_EXIT:
    case TF_ATTENTION:
    case TF_HELP: DoKey(station, code); break;
    default:
        // PF and PA keys go to the engine; a user macro code becomes 1-12 for the view to play;
        // any other code leaves handled false.
        if ((code >= TF_PF01 && code <= TF_PF24) || (code >= TF_PA01 && code <= TF_PA03)) {
            DoKey(station, code);
        } else if (code >= TF_USER_MACRO01 && code <= TF_USER_MACRO12) {
            out.playMacro = code - TF_USER_MACRO01 + 1;
        } else {
            out.handled = false;
        }
        break;
    }

    out.newCursor = GetScreenCursor(station);
    out.repaint.rows.push_back(out.oldCursor / 80);
    out.repaint.rows.push_back(out.newCursor / 80);
    out.repaint.cells.push_back(out.oldCursor);
    out.repaint.cells.push_back(out.newCursor);
    // A zero range adds nothing; 0x00A000AF unpacks to first 160 and last 175.
    if (range != 0) out.repaint.ranges.push_back({(range >> 16) & 0xFFFF, range & 0xFFFF});
    return out;
}

struct_repaint TypeCharacter(struct_conn* conn, int character) {
    struct_repaint repaint;
    if (!conn) return repaint;
    const int station = conn->slot;
    conn->keyChangedScreen = 0;
    int before = GetScreenCursor(station);
    int range = EnterChar(conn, character);
    int after = GetScreenCursor(station);
    int first = (range >> 16) & 0xFFFF;
    int last = range & 0xFFFF;
    // An insertion shifted the rest of the line.
    if (GetInsertMode(station)) last = first + conn->cols;
    repaint.ranges.push_back({first, last});
    repaint.cells.push_back(after);
    // A cursor that did not advance by exactly one cell (a wrap, a skip to a field, no move) gets
    // its old and new rows repainted.
    if (after != before + 1) {
        repaint.rows.push_back(before / 80);
        repaint.rows.push_back(after / 80);
    }
    return repaint;
}

int UpperCaseLatin1(int c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // Latin-1 accented lower-case letters from 0xE0 to 0xFE lie 32 above their capitals; 0xF7, the
    // division sign, has none, and 0xFF is outside the range, so both stay.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    return c;
}
