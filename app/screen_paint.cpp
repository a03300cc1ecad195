/*
 * Turns a session screen into a picture of plain cells and then draws that picture. Each painter
 * first calls begin_picture for the geometry and blank cells, then walks the screen while carrying
 * an attribute state, and the palette turns that state into colours. It then applies the selection
 * and finally flips the cursor cell. DrawScreenPicture takes the finished picture and paints it
 * row by row in runs of equal colour, using glyphs cached per font, and then fills the margins
 * around the 80-column area.
 */
#include "screen_paint.h"

#include "gui_convert.h"

#include <QFont>
#include <QGlyphRun>
#include <QPainter>
#include <QPolygon>
#include <QRawFont>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Monochrome output is always black on white, whatever the attribute.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

struct cell_colors {
    COLORREF fore;
    COLORREF back;
};

// The colour rules shared by the painters.
class palette {
  public:
    // Holds a reference to the caller's colours, so the palette is only used within the painter
    // call that built it.
    palette(const struct_paint_colors& colors, bool monochrome) : m_c(colors), m_mono(monochrome) {}

    // Colours come from the tables indexed by the low five flag bits (reverse, underline, blink,
    // bright, field), e.g. PA_BRIGHT|PA_FIELD = 0x18 picks entry 24. Secure gives fore equal to
    // back, so the text is invisible.
    cell_colors state(int a) const {
        if (m_mono) return {kBlack, kWhite};
        if (a & PA_SECURE) return {m_c.secure, m_c.secure};
        return {m_c.attrFore[a & 0x1F], m_c.attrBack[a & 0x1F]};
    }
    // The colours of the field holding the cursor; a secure field keeps fore equal to back, so it
    // stays hidden there too.
    cell_colors active(int a) const {
        if (m_mono) return {kBlack, kWhite};
        if (a & PA_SECURE) return {m_c.activeBack, m_c.activeBack};
        return {m_c.activeFore, m_c.activeBack};
    }
    cell_colors selection() const {
        return m_mono ? cell_colors{kBlack, kWhite} : cell_colors{m_c.selectFore, m_c.selectBack};
    }
    cell_colors status() const {
        return m_mono ? cell_colors{kBlack, kWhite} : cell_colors{m_c.statusFore, m_c.statusBack};
    }
    cell_colors plain() const {
        return m_mono ? cell_colors{kBlack, kWhite} : cell_colors{m_c.attrFore[0], m_c.attrBack[0]};
    }
    // The background of never-written 3270 cells; white when monochrome.
    COLORREF uninit() const { return m_mono ? kWhite : m_c.uninit; }
    bool mono() const { return m_mono; }

  private:
    const struct_paint_colors& m_c;
    bool m_mono;
};

// Bounds are inclusive; rowSelected ignores columns, so it is true across the whole width of each
// selected row.
struct selection_box {
    bool exists = false;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool rowSelected(int row) const { return exists && row >= top && row <= bottom; }
    bool contains(int row, int column) const { return rowSelected(row) && column >= left && column <= right; }
};

// The box exists only when GetSelectionBounds reports a set selection.
selection_box selection_of(const struct_paint_input& in) {
    selection_box box;
    box.exists = GetSelectionBounds(in.selection, in.rows, &box.left, &box.top, &box.right, &box.bottom);
    return box;
}

// The geometry every painter starts from; false when the input holds no usable screen.
bool begin_picture(const struct_paint_input& in, struct_screen_picture* out) {
    out->rows = in.rows;
    out->columns = in.columns;
    out->firstRow = 0;
    out->lastRow = -1;
    out->hasStatus = false;
    out->status.clear();
    out->drawn = true;
    // The cursor row and column are split out before the geometry is checked, e.g. cursor 170 on
    // 80 columns gives row 2, column 10.
    int row = 0, column = 0;
    if (in.columns > 0) {
        row = in.cursor / in.columns;
        column = in.cursor % in.columns;
    }
    out->cursorRow = row;
    out->cursorColumn = column;
    // Two false results: a bad geometry zeroes rows, and the painters stop on that; a null screen
    // keeps the blank cells, and the painters then draw margins only.
    if (in.rows <= 0 || in.columns <= 0 || in.rows * in.columns > MAX_SCREEN_SIZE) {
        out->rows = out->columns = 0;
        out->cells.clear();
        return false;
    }
    out->cells.assign(static_cast<size_t>(in.rows * in.columns), struct_paint_cell{});
    return in.screen != nullptr;
}

// Each write also clears inversion, so only invert_cursor and the 5250 selection pass leave a cell
// inverted.
void set_cell(struct_paint_cell* cell, BYTE character, cell_colors colors, BYTE shape = SHAPE_NONE) {
    cell->character = character;
    cell->shape = shape;
    cell->inverted = 0;
    cell->fore = colors.fore;
    cell->back = colors.back;
}

// The inversion toggles, so a cursor on an already inverted 5250 selection cell flips back. It
// does nothing outside the drawn rows, which includes every case where lastRow is -1.
void invert_cursor(const struct_paint_input& in, struct_screen_picture* out) {
    if (!in.drawCursor) return;
    if (out->cursorRow < out->firstRow || out->cursorRow > out->lastRow) return;
    if (out->cursorColumn >= out->columns) return;
    out->At(out->cursorRow, out->cursorColumn).inverted ^= 1;
}

} // namespace

struct_paint_colors PaintColorsFrom(const CVardaAppSettings& s) {
    struct_paint_colors c{};
    std::memcpy(c.attrFore, s.m_attrFore, sizeof c.attrFore);
    std::memcpy(c.attrBack, s.m_attrBack, sizeof c.attrBack);
    c.secure = s.m_secureColor;
    c.selectFore = s.m_selectFore;
    c.selectBack = s.m_selectBack;
    c.statusFore = s.m_statusFore;
    c.statusBack = s.m_statusBack;
    c.activeFore = s.m_activeFore;
    c.activeBack = s.m_activeBack;
    c.uninit = s.m_uninitColor;
    return c;
}

// Non-display needs all of its mask bits and yields Secure alone, without Bright. Only one
// highlight matches, since the switch compares the masked bits as a whole.
int IbmAttributeState(BYTE b) {
    if ((b & IBM_ATTR_NON_DISPLAY) == IBM_ATTR_NON_DISPLAY) return PA_SECURE;
    int a = (b & IBM_ATTR_INTENSIFIED) ? PA_BRIGHT : 0;
    switch (b & IBM_ATTR_HIGHLIGHT) {
    case IBM_ATTR_BLINK: a |= PA_BLINK; break;
    case IBM_ATTR_REVERSE: a |= PA_REVERSE; break;
    case IBM_ATTR_UNDERSCORE: a |= PA_UNDERLINE; break;
    default: break;
    }
    return a;
}

// The ends are normalised so that left is at most right and top at most bottom, whichever way the
// drag ran.
bool GetSelectionBounds(const struct_selection& s, int rows, int* left, int* top, int* right, int* bottom) {
    *left = std::min(s.col1, s.col2);
    *right = std::max(s.col1, s.col2);
    *top = std::min(s.row1, s.row2);
    *bottom = std::max(s.row1, s.row2);
    // Columns are clamped to a fixed 80-wide line and rows to the screen. The 999 that marks an
    // unset end stays out of both clamps.
    if (*right >= 80 && *right <= 899) *right = 79;
    if (*bottom >= rows && *bottom <= 899) *bottom = rows - 1;
    // Any unset end pushes the sum to 999 or more, e.g. top 5 with bottom 999, so that case counts
    // as no selection; rows 5 and 30 on 24 rows give top 5, bottom 23 and true.
    return *top + *bottom < 999;
}

// Only the columns strictly between c and the cursor are checked, e.g. c 10 with cursor 15 checks
// 11 to 14; a cursor on c itself counts as inside.
bool IsCursorInField(const char* rowText, int columns, int c, int cursorColumn) {
    if (cursorColumn < c) return false;
    for (int column = c + 1; column < cursorColumn && column < columns; ++column)
        if (IsFieldDelimiter(static_cast<BYTE>(rowText[column]))) return false;
    return true;
}

void PaintT27Picture(const struct_paint_input& in, const struct_paint_colors& colors,
                     struct_screen_picture* out) {
    palette pal(colors, in.monochrome);
    out->marginColor = pal.state(0).back;
    bool haveScreen = begin_picture(in, out);
    if (out->rows == 0) return;
    // One extra margin row leaves room for the status line drawn below the screen.
    out->marginRows = out->rows + 1;
    out->firstRow = std::max(0, in.firstRow);
    out->lastRow = std::min(out->rows - 1, in.lastRow);
    selection_box sel = selection_of(in);
    const int cols = out->columns;

    if (haveScreen) {
        char shown[SCREEN_CELLS];
        ShownScreenText(TT_TD830, in.screen, out->rows, cols, shown);
        int a = 0;
        cell_colors current = pal.state(0);
        for (int row = 0; row < out->rows; ++row) {
            if (row >= out->firstRow && row <= out->lastRow) {
                const char* text = in.screen + row * cols;
                for (int column = 0; column < cols; ++column) {
                    BYTE b = static_cast<BYTE>(text[column]);
                    struct_paint_cell* cell = &out->At(row, column);
                    bool inside = sel.contains(row, column);
                    BYTE character = static_cast<BYTE>(shown[row * cols + column]);
                    if (sel.rowSelected(row) && column == sel.left) {
                        // Where the selection starts the cell shows its character, whatever it codes.
                        set_cell(cell, character, pal.selection());
                        // The continue also skips the code switch, so a code in this cell does not
                        // change the attribute state of the cells after it.
                        continue;
                    }
                    switch (b) {
                    case T27_REVERSE:
                    case T27_UNDERLINE:
                    case T27_BLINK:
                    case T27_BRIGHT:
                    case T27_SECURE:
                        // Codes add their flag to the running state, so a reverse code followed by
                        // a bright code shows both; each code cell is drawn as a blank.
                        a |= b == T27_REVERSE     ? PA_REVERSE
                             : b == T27_UNDERLINE ? PA_UNDERLINE
                             : b == T27_BLINK     ? PA_BLINK
                             : b == T27_BRIGHT    ? PA_BRIGHT
                                                  : PA_SECURE;
                        current = pal.state(a);
                        set_cell(cell, ' ', current);
                        break;
                    case T27_END_ATTRIBUTES:
                        set_cell(cell, ' ', current);
                        // The mask 0xD0 drops reverse, underline, blink, bright and secure but
                        // keeps PA_FIELD, so the field's colouring goes on.
                        a &= 0xD0;
                        current = pal.state(a);
                        break;
                    case T27_FS:
                    case T27_GS:
                    case T27_US: {
                        a |= PA_FIELD;
                        // FS never marks an active field; GS and US do so only on the cursor row,
                        // when the cursor lies in the field they start.
                        bool active = b != T27_FS && row == out->cursorRow &&
                                      IsCursorInField(text, cols, column, out->cursorColumn);
                        current = active ? pal.active(a) : pal.state(a);
                        BYTE shape = b == T27_FS   ? SHAPE_DIAMOND
                                     : b == T27_GS ? SHAPE_UP_TRIANGLE
                                                   : SHAPE_RIGHT_TRIANGLE;
                        // A delimiter inside a secure field stays as hidden as the field.
                        set_cell(cell, ' ', current, (a & PA_SECURE) ? BYTE{SHAPE_NONE} : shape);
                        break;
                    }
                    case T27_RS: {
                        bool wasSecure = (a & PA_SECURE) != 0;
                        set_cell(cell, ' ', current, wasSecure ? SHAPE_NONE : SHAPE_LEFT_TRIANGLE);
                        // The mask 0xC0 also clears PA_FIELD, so RS ends the field as well as its
                        // attributes.
                        a &= 0xC0;
                        current = pal.state(a);
                        break;
                    }
                    default: set_cell(cell, character, current); break;
                    }
                    if (inside) {
                        cell_colors s = pal.selection();
                        cell->fore = s.fore;
                        cell->back = s.back;
                    }
                }
            }
            // At each row end, attributes drop as at an end-attributes code, and the next row
            // starts from the field flag alone.
            a &= 0xD0;
            current = pal.state(a & PA_FIELD);
        }
        // The status line is always 80 cells; with no status text it is all blanks in status
        // colours.
        out->hasStatus = true;
        out->status.assign(80, struct_paint_cell{});
        for (int column = 0; column < 80; ++column) {
            BYTE b = in.status ? static_cast<BYTE>(in.status[column]) : ' ';
            if (b == 0) {
                // The status text ends at its terminator; the rest of the line is blank.
                for (; column < 80; ++column)
                    set_cell(&out->status[static_cast<size_t>(column)], ' ', pal.status());
                break;
            }
            set_cell(&out->status[static_cast<size_t>(column)], b, pal.status());
        }
    } else {
        out->lastRow = -1;
    }
    invert_cursor(in, out);
}

void Paint3270Picture(const struct_paint_input& in, const struct_paint_colors& colors,
                      struct_screen_picture* out) {
    palette pal(colors, in.monochrome);
    out->marginColor = pal.state(0).back;
    bool haveScreen = begin_picture(in, out);
    if (out->rows == 0) return;
    // Unlike T27 there is no status line, so the bottom margin starts right under the screen rows.
    out->marginRows = out->rows;
    out->firstRow = 0;
    // However tall the window or page, only the screen's own rows are read.
    out->lastRow = std::min(out->rows - 1, in.lastRow);
    if (!haveScreen) {
        out->lastRow = -1;
        invert_cursor(in, out);
        return;
    }
    selection_box sel = selection_of(in);
    const int cols = out->columns;
    char shown[SCREEN_CELLS];
    ShownScreenText(TT_IBM3270, in.screen, out->rows, cols, shown);
    int a = 0;
    bool nulRun = false;
    cell_colors current = pal.state(0);
    // Rows are read from 0 even when the clip starts lower, so the attribute state reaching the
    // first drawn row is correct.
    for (int row = 0; row <= out->lastRow; ++row) {
        const char* text = in.screen + row * cols;
        for (int column = 0; column < cols; ++column) {
            BYTE b = static_cast<BYTE>(text[column]);
            struct_paint_cell* cell = &out->At(row, column);
            // An attribute byte takes a blank cell in plain colours and sets the state for the
            // cells after it, until the next attribute byte.
            if (b & IBM_ATTR) {
                a = IbmAttributeState(b);
                set_cell(cell, ' ', pal.plain());
                current = pal.state(a);
                continue;
            }
            if (b == 0) {
                // Only the first NUL of a run in an unattributed area picks the colour: the uninit
                // colour replaces the background when it matches the current one, and the first
                // non-NUL cell after the run brings back the state colours.
                if (a == 0 && !nulRun) {
                    nulRun = true;
                    cell_colors st = pal.state(a);
                    // Never-written cells of unattributed areas show their own colour.
                    current = {st.fore, st.back == current.back ? pal.uninit() : st.back};
                }
                set_cell(cell, ' ', current);
            } else {
                if (nulRun) {
                    nulRun = false;
                    current = pal.state(a);
                }
                set_cell(cell, static_cast<BYTE>(shown[row * cols + column]), current);
            }
            if (sel.contains(row, column)) {
                cell_colors s = pal.selection();
                cell->fore = s.fore;
                cell->back = s.back;
            }
        }
    }
    invert_cursor(in, out);
}

void Paint5250Picture(const struct_paint_input& in, const struct_paint_colors& colors,
                      struct_screen_picture* out) {
    palette pal(colors, in.monochrome);
    out->marginColor = pal.state(0).back;
    bool haveScreen = begin_picture(in, out);
    // Without field words nothing is drawn, not even the margins, because DrawScreenPicture
    // returns at once when drawn is false.
    if (!haveScreen || !in.fieldWords || out->rows == 0) {
        out->drawn = false;
        out->lastRow = -1;
        return;
    }
    out->marginRows = out->rows;
    out->firstRow = 0;
    out->lastRow = out->rows - 1;
    const int cols = out->columns;
    const int size = out->rows * cols;
    char shown[SCREEN_CELLS];
    ShownScreenText(TT_IBM5250, in.screen, out->rows, cols, shown);
    cell_colors current = pal.state(0);
    int a = 0;
    for (int p = 0; p < size; ++p) {
        int row = p / cols, column = p % cols;
        BYTE b = static_cast<BYTE>(in.screen[p]);
        struct_paint_cell* cell = &out->At(row, column);
        if (b & IBM_ATTR) {
            // The attribute cell keeps the foreground in effect before it, on the uninit
            // background.
            set_cell(cell, ' ', {current.fore, pal.uninit()});
            a = IbmAttributeState(b);
            current = pal.state(a);
            // The field is active when the cursor is on the same row, after the attribute and
            // within its length, e.g. an attribute at column 9 with length 10 makes columns 10 to
            // 19 active.
            int length = static_cast<unsigned short>(in.fieldWords[p]) & IBM_FW_LENGTH;
            if (!(a & PA_SECURE) && length != 0 && row == out->cursorRow && column < out->cursorColumn &&
                out->cursorColumn <= column + length)
                current = pal.active(a);
        } else {
            set_cell(cell, static_cast<BYTE>(shown[p]), current);
        }
    }
    // The 5250 selection inverts cells rather than recolouring them, and is clamped to the screen.
    selection_box sel = selection_of(in);
    if (sel.exists) {
        for (int row = std::max(0, sel.top); row <= std::min(out->rows - 1, sel.bottom); ++row)
            for (int column = std::max(0, sel.left); column <= std::min(cols - 1, sel.right); ++column)
                out->At(row, column).inverted ^= 1;
    }
    invert_cursor(in, out);
}

// A triangle repeats its first point, so four points serve every shape. For a diamond at x 0, y 0
// in an 8x16 cell the points are (4,0), (0,8), (4,16), (7,8). Any unknown shape is drawn as the
// left triangle.
void DelimiterShapePoints(int shape, int x, int y, int w, int h, int p[8]) {
    switch (shape) {
    case SHAPE_DIAMOND:
        p[0] = x + w / 2, p[1] = y, p[2] = x, p[3] = y + h / 2;
        p[4] = x + w / 2, p[5] = y + h, p[6] = x + w - 1, p[7] = y + h / 2;
        break;
    case SHAPE_UP_TRIANGLE:
        p[0] = x, p[1] = y + h, p[2] = x + w / 2, p[3] = y + h / 2;
        p[4] = x + w, p[5] = y + h, p[6] = x, p[7] = y + h;
        break;
    case SHAPE_RIGHT_TRIANGLE:
        p[0] = x, p[1] = y, p[2] = x, p[3] = y + h;
        p[4] = x + w, p[5] = y + h / 2, p[6] = x, p[7] = y;
        break;
    default: // SHAPE_LEFT_TRIANGLE
        p[0] = x + w - 1, p[1] = y, p[2] = x + w - 1, p[3] = y + h;
        p[4] = x, p[5] = y + h / 2, p[6] = x + w - 1, p[7] = y;
        break;
    }
}

namespace {
// Windows-1252 characters for the bytes 0x80-0x9F, which the host tables can produce; the five codes without
// a character there never reach the table (ScreenByteHasCharacter).
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

// Bytes outside 0x80-0x9F map to the same code point (Latin-1), e.g. 0x41 gives 'A' and 0x80 gives
// U+20AC.
QChar ScreenCharacter(BYTE byte) {
    if (!ScreenByteHasCharacter(byte)) return QLatin1Char(' ');
    if (byte >= 0x80 && byte < 0xA0) return QChar(kCp1252High[byte - 0x80]);
    return QChar(static_cast<char16_t>(byte));
}

QString ScreenTextToUnicode(const std::string& text) {
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    // Line feeds are kept as line breaks instead of passing through the byte rules, so lines stay
    // apart in the copied text.
    for (char c : text)
        out += c == '\n' ? QChar(u'\n') : ScreenCharacter(static_cast<BYTE>(c));
    return out;
}

namespace {

// Glyphs of the 256 screen bytes in one font, so a run draws as one glyph run at exact cell positions.
struct glyph_table {
    QFont font;
    QRawFont raw;
    quint32 glyphs[256] = {};
    qreal ascent = 0;
};

QChar display_char(int byte) {
    return ScreenCharacter(static_cast<BYTE>(byte));
}

// A four-entry cache shared by all callers and guarded by the mutex; entries are replaced
// round-robin. An entry matches only when its raw font is valid, so a font that yields no raw font
// is rebuilt on every call.
const glyph_table& glyphs_for(const QFont& font) {
    static std::mutex lock;
    static glyph_table tables[4];
    static int next = 0;
    std::lock_guard<std::mutex> guard(lock);
    for (const glyph_table& t : tables)
        if (t.raw.isValid() && t.font == font) return t;
    glyph_table& t = tables[next];
    next = (next + 1) % 4;
    t.font = font;
    t.raw = QRawFont::fromFont(font);
    QString all;
    all.reserve(256);
    for (int i = 0; i < 256; ++i)
        all += display_char(i);
    QList<quint32> indexes = t.raw.glyphIndexesForString(all);
    // Bytes the font has no glyph for (index 0) fall back to the glyph of the space, byte 32.
    quint32 blank = indexes.size() > 32 ? indexes[32] : 0;
    for (int i = 0; i < 256; ++i)
        t.glyphs[i] = i < indexes.size() && indexes[i] != 0 ? indexes[i] : blank;
    t.ascent = t.raw.ascent();
    return t;
}

// Inversion complements the RGB bits and keeps the top byte clear, e.g. RGB(255,255,60) becomes
// RGB(0,0,195).
COLORREF shown(COLORREF color, bool inverted) {
    return inverted ? (~color & 0x00FFFFFF) : color;
}

// Splits a row into runs: adjacent plain cells with the same shown colours merge into one run,
// while each shape cell is a run of its own. Each run fills its background once and then draws its
// glyphs.
void draw_cells(QPainter& painter, const glyph_table& glyphs, const struct_paint_cell* cells, int count,
                int x0, int y, int w, int h) {
    QList<quint32> indexes;
    QList<QPointF> positions;
    int start = 0;
    while (start < count) {
        const struct_paint_cell& first = cells[start];
        bool inv = first.inverted != 0;
        COLORREF fore = shown(first.fore, inv), back = shown(first.back, inv);
        int end = start + 1;
        // Comparing the shown colours lets an inverted cell join a run of plain cells whose
        // colours already match it.
        if (first.shape == SHAPE_NONE) {
            while (end < count && cells[end].shape == SHAPE_NONE &&
                   shown(cells[end].fore, cells[end].inverted) == fore &&
                   shown(cells[end].back, cells[end].inverted) == back)
                ++end;
        }
        int x = x0 + start * w;
        painter.fillRect(x, y, (end - start) * w, h, ColorFromRef(back));
        if (first.shape != SHAPE_NONE) {
            int p[8];
            DelimiterShapePoints(first.shape, x, y, w, h, p);
            QPolygon polygon;
            polygon << QPoint(p[0], p[1]) << QPoint(p[2], p[3]) << QPoint(p[4], p[5]) << QPoint(p[6], p[7]);
            // The black outline turns white in an inverted cell, like the fill.
            painter.setPen(QPen(ColorFromRef(shown(RGB(0, 0, 0), inv)), 1));
            painter.setBrush(ColorFromRef(shown(kDelimiterFill, inv)));
            painter.drawPolygon(polygon);
            painter.setBrush(Qt::NoBrush);
        } else if (glyphs.raw.isValid()) {
            indexes.clear();
            positions.clear();
            for (int i = start; i < end; ++i) {
                // Blanks and control bytes are skipped, as the filled background already shows
                // them; glyph positions are relative to the run's left edge, with the baseline at
                // the ascent.
                if (cells[i].character <= ' ') continue;
                indexes.append(glyphs.glyphs[cells[i].character]);
                positions.append(QPointF((i - start) * w, 0));
            }
            if (!indexes.isEmpty()) {
                QGlyphRun run;
                run.setRawFont(glyphs.raw);
                run.setGlyphIndexes(indexes);
                run.setPositions(positions);
                painter.setPen(ColorFromRef(fore));
                painter.drawGlyphRun(QPointF(x, y + glyphs.ascent), run);
            }
        } else {
            painter.setPen(ColorFromRef(fore));
            for (int i = start; i < end; ++i)
                if (cells[i].character > ' ')
                    painter.drawText(QRect(x0 + i * w, y, w, h), Qt::AlignLeft | Qt::AlignTop,
                                     QString(display_char(cells[i].character)));
        }
        start = end;
    }
}

} // namespace

void DrawScreenPicture(QPainter& painter, const struct_screen_picture& picture, const QFont& font,
                       int originX, int originY, int cellWidth, int lineHeight) {
    // Only drawn rows are painted; the status line goes on the line right below the screen rows.
    if (!picture.drawn || cellWidth <= 0 || lineHeight <= 0) return;
    painter.save();
    painter.setFont(font);
    const glyph_table& glyphs = glyphs_for(font);
    for (int row = picture.firstRow; row <= picture.lastRow; ++row)
        draw_cells(painter, glyphs, &picture.At(row, 0), picture.columns, originX, originY + row * lineHeight,
                   cellWidth, lineHeight);
    if (picture.hasStatus)
        draw_cells(painter, glyphs, picture.status.data(), static_cast<int>(picture.status.size()), originX,
                   originY + picture.rows * lineHeight, cellWidth, lineHeight);

    // The margins are painted after the cells, with 9999 as the far bound, and the right margin
    // always starts after 80 columns.
    const int far = 9999;
    QColor margin = ColorFromRef(picture.marginColor);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(originX - 1, far)), margin);
    painter.fillRect(QRect(QPoint(originX + 80 * cellWidth, 0), QPoint(far, far)), margin);
    painter.fillRect(QRect(QPoint(0, 0), QPoint(far, originY - 1)), margin);
    painter.fillRect(
        QRect(QPoint(0, originY + picture.marginRows * lineHeight), QPoint(originX + 80 * cellWidth, far)),
        margin);
    painter.restore();
}
