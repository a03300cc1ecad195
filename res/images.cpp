// The program's pictures, drawn here with QPainter: toolbar and menu images of each command on a 24-unit
// grid, the icons and the About and splash picture.
#include "resources.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace {
// Opaque magenta that fills every image strip before the glyphs go on, so any pixel no glyph
// paints keeps exactly this one colour.
constexpr QRgb kMaskColor = 0xFFFF00FF;

// Ties one bitmap id to the toolbar whose commands it pictures, to the edge length in pixels of
// each square button image, and to the look handed on to DrawCommandImage.
struct BitmapEntry {
    UINT id;
    UINT toolbar;
    int size;
    int look; // 0 normal, 1 hot, 2 disabled
};

// Three toolbars, each at 24 and 16 pixels in three looks, make 18 entries. LoadBitmapResource
// scans the whole table without stopping, so if an id appeared twice the later entry would win.
constexpr BitmapEntry kBitmaps[] = {
    {IDB_FILEHOST_LARGE_NORMAL, IDR_TOOLBAR_FILEHOST, 24, 0},
    {IDB_FILEHOST_LARGE_HOT, IDR_TOOLBAR_FILEHOST, 24, 1},
    {IDB_FILEHOST_LARGE_DISABLED, IDR_TOOLBAR_FILEHOST, 24, 2},
    {IDB_FILEHOST_SMALL_NORMAL, IDR_TOOLBAR_FILEHOST, 16, 0},
    {IDB_FILEHOST_SMALL_HOT, IDR_TOOLBAR_FILEHOST, 16, 1},
    {IDB_FILEHOST_SMALL_DISABLED, IDR_TOOLBAR_FILEHOST, 16, 2},
    {IDB_MACRO_LARGE_NORMAL, IDR_TOOLBAR_MACRO, 24, 0},
    {IDB_MACRO_LARGE_HOT, IDR_TOOLBAR_MACRO, 24, 1},
    {IDB_MACRO_LARGE_DISABLED, IDR_TOOLBAR_MACRO, 24, 2},
    {IDB_MACRO_SMALL_NORMAL, IDR_TOOLBAR_MACRO, 16, 0},
    {IDB_MACRO_SMALL_HOT, IDR_TOOLBAR_MACRO, 16, 1},
    {IDB_MACRO_SMALL_DISABLED, IDR_TOOLBAR_MACRO, 16, 2},
    {IDB_HOST_LARGE_NORMAL, IDR_TOOLBAR_HOST, 24, 0},
    {IDB_HOST_LARGE_HOT, IDR_TOOLBAR_HOST, 24, 1},
    {IDB_HOST_LARGE_DISABLED, IDR_TOOLBAR_HOST, 24, 2},
    {IDB_HOST_SMALL_NORMAL, IDR_TOOLBAR_HOST, 16, 0},
    {IDB_HOST_SMALL_HOT, IDR_TOOLBAR_HOST, 16, 1},
    {IDB_HOST_SMALL_DISABLED, IDR_TOOLBAR_HOST, 16, 2},
};

// Outline colour shared by page, window_frame, several glyphs and the tree images.
const QColor kInk(0x33, 0x40, 0x55);
const QColor kPaper(0xFF, 0xFF, 0xFF);

void page(QPainter& p, QRectF r, int lines) {
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(QPen(QColor(0x7A, 0x8B, 0xA3), 1.0));
    for (int i = 0; i < lines; ++i) {
        double y = r.top() + 3.5 + i * 2.6;
        if (y > r.bottom() - 2) break;
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
    }
}

// Draws a bordered white window with a 3.5-unit title bar. The bar is inset half a unit so it
// stays inside the 1-unit border. The painter is left with no pen and the title brush, so callers
// set their own pen and brush before drawing more.
void window_frame(QPainter& p, QRectF r, QColor title) {
    p.setPen(QPen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(title);
    p.drawRect(QRectF(r.left() + 0.5, r.top() + 0.5, r.width() - 1, 3.5));
}

// The pixel size is taken in painter units, so under the size/24 scale of the callers the text
// shrinks along with the rest of the glyph. The pen is left set to `color`.
void label_text(QPainter& p, QRectF r, const QString& text, int pixels, QColor color) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixels);
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, text);
}

// Draws the picture of one command in a 24-by-24 unit space that callers scale to the target size.
// The .5 offsets put 1-unit strokes on pixel centres at 24 pixels. Ids with no case and no macro
// number draw nothing, which leaves the image fully transparent.
void draw_glyph(QPainter& p, UINT id) {
    switch (id) {
    case ID_FILE_NEW: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2B, 0x3A, 0x55));
        p.drawRoundedRect(QRectF(1.5, 2.5, 18, 14), 2, 2);
        p.setBrush(QColor(0x12, 0x6E, 0x52));
        p.drawRect(QRectF(3.5, 4.5, 14, 10));
        p.setPen(QPen(QColor(0x8C, 0xF5, 0xB5), 1.2));
        p.drawLine(QPointF(5, 7), QPointF(13, 7));
        p.drawLine(QPointF(5, 10), QPointF(10, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8A, 0x94, 0xA6));
        p.drawRect(QRectF(8, 16.5, 5, 2));
        p.drawRect(QRectF(5, 18.5, 11, 2));
        p.setBrush(QColor(0xF2, 0xA9, 0x00));
        p.drawEllipse(QPointF(18, 17.5), 5.2, 5.2);
        p.setPen(QPen(Qt::white, 2.0));
        p.drawLine(QPointF(18, 14.5), QPointF(18, 20.5));
        p.drawLine(QPointF(15, 17.5), QPointF(21, 17.5));
        break;
    }
    case ID_EDIT_COPY:
        page(p, QRectF(2.5, 1.5, 12, 15), 5);
        page(p, QRectF(9.5, 7.5, 12, 15), 5);
        break;
    case ID_EDIT_PASTE:
        p.setPen(QPen(QColor(0x6B, 0x45, 0x1C), 1.0));
        p.setBrush(QColor(0xC0, 0x85, 0x40));
        p.drawRoundedRect(QRectF(3.5, 3.5, 15, 18), 1.5, 1.5);
        p.setBrush(QColor(0x9A, 0xA3, 0xB1));
        p.drawRoundedRect(QRectF(7.5, 1.5, 7, 4), 1, 1);
        page(p, QRectF(9.5, 8.5, 12, 14), 4);
        break;
    case ID_FILE_PRINT:
        page(p, QRectF(6.5, 1.5, 11, 8), 0);
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(QColor(0x6B, 0x77, 0x87));
        p.drawRoundedRect(QRectF(1.5, 8.5, 21, 9), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3C, 0xD0, 0x70));
        p.drawEllipse(QPointF(19, 11.5), 1.2, 1.2);
        page(p, QRectF(6.5, 14.5, 11, 8), 2);
        break;
    // Each tooth is drawn pointing up from the centre, and the painter then turns 45 degrees, so
    // eight turns come full circle. save and restore drop the translation and rotation so the body
    // circles are placed in plain glyph units. The teeth reach from 5 to 11 units out, and the
    // 7.5-unit body covers their inner ends.
    case ID_CONFIGURE: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5A, 0x6B, 0x82));
        p.save();
        p.translate(12, 12);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-2, -11, 4, 6));
            p.rotate(45);
        }
        p.restore();
        p.drawEllipse(QPointF(12, 12), 7.5, 7.5);
        p.setBrush(QColor(0xE8, 0xEC, 0xF1));
        p.drawEllipse(QPointF(12, 12), 3, 3);
        break;
    }
    case ID_KEY_MAPPINGS_T27: {
        p.setPen(QPen(QColor(0x56, 0x62, 0x7A), 1.0));
        p.setBrush(QColor(0xDD, 0xE2, 0xE8));
        p.drawRoundedRect(QRectF(0.5, 6.5, 23, 12), 2, 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3A, 0x46, 0x5C));
        // Two rows of six keys at a 3.3-unit pitch. The last key spans 19.0 to 21.3, inside the
        // 23.5 right edge of the keyboard, and the bar below stands for the space bar.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 6; ++col)
                p.drawRect(QRectF(2.5 + col * 3.3, 8.5 + row * 3.2, 2.3, 2.2));
        p.drawRect(QRectF(5.5, 15, 13, 2));
        break;
    }
    case ID_APP_ABOUT:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2F, 0x6F, 0xD0));
        p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(12, 6.8), 1.9, 1.9);
        p.drawRoundedRect(QRectF(10.4, 10, 3.2, 9), 0.8, 0.8);
        break;
    case ID_XMIT: {
        // A screen whose page goes up to the host.
        window_frame(p, QRectF(1.5, 7.5, 15, 14), QColor(0x2F, 0x6F, 0xD0));
        // Upward arrow: the tip is at (18, 1.5), the head is 10 units wide at y 7, and the shaft
        // runs 16 to 20 down to y 13, beside the window.
        QPainterPath arrow;
        arrow.moveTo(18, 1.5);
        arrow.lineTo(23, 7);
        arrow.lineTo(20, 7);
        arrow.lineTo(20, 13);
        arrow.lineTo(16, 13);
        arrow.lineTo(16, 7);
        arrow.lineTo(13, 7);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9E, 0x4F));
        p.drawPath(arrow);
        break;
    }
    case ID_SPECIFY:
        // The cursor cell picked out on a screen.
        window_frame(p, QRectF(1.5, 3.5, 21, 17), QColor(0x2F, 0x6F, 0xD0));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD3, 0x2F, 0x2F));
        p.drawRect(QRectF(10, 11, 4, 6));
        p.setPen(QPen(QColor(0xD3, 0x2F, 0x2F), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(12, 14), 6, 5);
        break;
    case ID_TOGGLE_LOCAL:
        // A switch between the host line and the local screen.
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(QColor(0xE8, 0xEC, 0xF2));
        p.drawRoundedRect(QRectF(1.5, 7.5, 21, 9), 4.5, 4.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0x9A, 0x1A));
        p.drawEllipse(QPointF(17.5, 12), 3.6, 3.6);
        break;
    case ID_TOGGLE_FORMS_MODE:
        // A form: labels with their input fields.
        page(p, QRectF(3.5, 1.5, 17, 21), 0);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(kInk);
            p.drawRect(QRectF(6, 5 + i * 5.5, 4, 2));
            p.setBrush(QColor(0xF2, 0xD0, 0x60));
            p.drawRect(QRectF(11, 4.5 + i * 5.5, 7, 3));
        }
        break;
    case ID_PRINT_SCREEN:
        // The printer with a screen on its paper.
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(QColor(0xB8, 0xC2, 0xD0));
        p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 1.5, 1.5);
        p.setBrush(kPaper);
        p.drawRect(QRectF(6.5, 15.5, 11, 7));
        p.setBrush(QColor(0x2F, 0x6F, 0xD0));
        p.drawRect(QRectF(6.5, 2.5, 11, 7));
        break;
    case ID_MACRO_MANAGER:
        page(p, QRectF(3.5, 1.5, 14, 19), 6);
        p.setPen(QPen(Qt::white, 1.0));
        p.setBrush(QColor(0xD3, 0x2F, 0x2F));
        p.drawEllipse(QPointF(17, 17), 5, 5);
        break;
    case ID_STOP_RECORDING:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xC6, 0x28, 0x28));
        p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
        break;
    case ID_PAUSE_RECORDING:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x35, 0x63, 0xB5));
        p.drawRoundedRect(QRectF(6, 5, 4.5, 14), 1, 1);
        p.drawRoundedRect(QRectF(13.5, 5, 4.5, 14), 1, 1);
        break;
    case ID_WINDOW_CASCADE:
        window_frame(p, QRectF(1.5, 1.5, 13, 10), QColor(0x7A, 0x8B, 0xA3));
        window_frame(p, QRectF(5.5, 6.5, 13, 10), QColor(0x7A, 0x8B, 0xA3));
        window_frame(p, QRectF(9.5, 11.5, 13, 10), QColor(0x2F, 0x6F, 0xD0));
        break;
    case ID_WINDOW_TILE_HORZ:
        window_frame(p, QRectF(1.5, 3.5, 10, 17), QColor(0x2F, 0x6F, 0xD0));
        window_frame(p, QRectF(12.5, 3.5, 10, 17), QColor(0x7A, 0x8B, 0xA3));
        break;
    case ID_WINDOW_ARRANGE:
        window_frame(p, QRectF(1.5, 1.5, 21, 21), QColor(0x2F, 0x6F, 0xD0));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x7A, 0x8B, 0xA3));
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(3.5 + i * 6.3, 17.5, 5, 3));
        break;
    case ID_HELP_FINDER:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2F, 0x7D, 0x4F));
        p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
        label_text(p, QRectF(1.5, 1.5, 21, 21), QStringLiteral("?"), 15, Qt::white);
        break;
    case ID_APP_EXIT: {
        p.setPen(QPen(QColor(0x5D, 0x3A, 0x14), 1.0));
        p.setBrush(QColor(0xA8, 0x6B, 0x2D));
        p.drawRect(QRectF(3.5, 1.5, 11, 21));
        p.setBrush(QColor(0xF2, 0xD0, 0x60));
        p.drawEllipse(QPointF(12, 12), 1, 1);
        // Rightward arrow leaving the door: the shaft runs from x 13 to 18 between y 10 and 14,
        // and the head points to (23, 12).
        QPainterPath arrow;
        arrow.moveTo(13, 10);
        arrow.lineTo(18, 10);
        arrow.lineTo(18, 6.5);
        arrow.lineTo(23, 12);
        arrow.lineTo(18, 17.5);
        arrow.lineTo(18, 14);
        arrow.lineTo(13, 14);
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2E, 0x9E, 0x4F));
        p.drawPath(arrow);
        break;
    }
    default:
        // A play-macro id shows its 1-based number: the first id shows 1, and the tenth shows 10.
        // Numbers of two or more digits drop from 15 to 12 pixels so they fit the 21-unit square.
        if (id >= ID_PLAY_MACRO_FIRST && id <= ID_PLAY_MACRO_LAST) {
            int n = static_cast<int>(id - ID_PLAY_MACRO_FIRST) + 1;
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2F, 0x7D, 0x4F));
            p.drawRoundedRect(QRectF(1.5, 1.5, 21, 21), 4, 4);
            label_text(p, QRectF(1.5, 1.5, 21, 21), QString::number(n), n < 10 ? 15 : 12, Qt::white);
        }
        break;
    }
}

// Moves each colour channel a fifth of the way towards 255 and adds 12, capped at 255, leaving
// alpha alone. For a channel of 0x33 (51), 51 + 204/5 + 12 gives 51 + 40 + 12 = 103. A channel of
// 255 would reach 267 and is held at 255.
QRgb hot_pixel(QRgb c) {
    auto up = [](int v) { return std::min(255, v + (255 - v) / 5 + 12); };
    return qRgba(up(qRed(c)), up(qGreen(c)), up(qBlue(c)), qAlpha(c));
}

// Flattens to a light grey between 150 and 235, from 150 + 0/3 up to 150 + 255/3. It also cuts
// alpha to three fifths, so a fully opaque pixel ends at 153.
QRgb disabled_pixel(QRgb c) {
    int grey = 150 + qGray(c) / 3;
    return qRgba(grey, grey, grey, qAlpha(c) * 3 / 5);
}

// Draws a monitor in 24-unit space scaled to `size`: a dark case, a screen in `screen`, two text
// lines and a cursor block in `text`, and a stand below. Only the two colours vary between icons.
void draw_screen_icon(QPainter& p, int size, QColor screen, QColor text) {
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(QRectF(0.5, 1.5, 23, 18), 2.5, 2.5);
    p.setBrush(screen);
    p.drawRect(QRectF(2.5, 3.5, 19, 14));
    p.setPen(QPen(text, 1.6));
    p.drawLine(QPointF(4.5, 7), QPointF(14, 7));
    p.drawLine(QPointF(4.5, 10.5), QPointF(18, 10.5));
    p.setPen(Qt::NoPen);
    p.setBrush(text);
    p.drawRect(QRectF(4.5, 13, 3, 2.5));
    p.setBrush(QColor(0x8A, 0x94, 0xA6));
    p.drawRect(QRectF(8, 19.5, 8, 3));
}
// A folder for a group, a globe with a chain link for a link, side by side on the mask colour.
QImage draw_weblink_images() {
    // Two 24-pixel images sit side by side; the translate below moves the second drawing into the
    // right half.
    QImage strip(48, 24, QImage::Format_ARGB32);
    strip.fill(kMaskColor);
    QPainter p(&strip);
    // Antialiased edges would blend with the mask colour: keep the outlines on whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x8A, 0x6A, 0x1E), 1));
    p.setBrush(QColor(0xE8, 0xC1, 0x5A));
    // Folder back with its tab on the upper left edge; the lighter front panel is drawn over its
    // lower part afterwards.
    QPainterPath folder;
    folder.moveTo(2.5, 6.5);
    folder.lineTo(9, 6.5);
    folder.lineTo(11, 8.5);
    folder.lineTo(21.5, 8.5);
    folder.lineTo(21.5, 19.5);
    folder.lineTo(2.5, 19.5);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setBrush(QColor(0xF6, 0xD7, 0x7E));
    p.drawRect(QRectF(2.5, 10.5, 19, 9));
    p.translate(24, 0);
    // Globe: an outer circle, one inner ellipse as a meridian, the equator and two parallels, all
    // outlines on the filled disc.
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 1.2));
    p.setBrush(QColor(0x6F, 0xA8, 0xE0));
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(8, 3, 8, 18));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    p.drawLine(QPointF(5, 7.5), QPointF(19, 7.5));
    p.drawLine(QPointF(5, 16.5), QPointF(19, 16.5));
    p.end();
    return strip;
}
} // namespace

// Returns a size-by-size ARGB image on a transparent ground, with the glyph scaled from 24 units:
// 2/3 at 16 pixels. Only looks 1 (hot) and 2 (disabled) change the colours; any other value leaves
// the drawing as it is.
QImage DrawCommandImage(UINT commandId, int size, int look) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in this inner block so that drawing is finished before the pixels are
        // rewritten below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw_glyph(p, commandId);
    }
    // Only pixels with some alpha are recoloured, so the transparent ground stays transparent.
    // ARGB32 keeps one 32-bit QRgb per pixel, which is what lets each scan line be read as a QRgb
    // array.
    if (look == 1 || look == 2) {
        for (int y = 0; y < size; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < size; ++x)
                if (qAlpha(line[x])) line[x] = look == 1 ? hot_pixel(line[x]) : disabled_pixel(line[x]);
        }
    }
    return image;
}

namespace {
// The images of the Configure Options tree: 16 by 15 on white, which the tree takes as transparent.
QImage draw_tree_bitmap(UINT id) {
    // Any other id gets a null image, which tells LoadBitmapResource to try its toolbar table
    // next. Because of this filter, the default case of the switch only ever draws IDB_TREE_MISC.
    if (id != IDB_TREE_EMULATION && id != IDB_TREE_T27 && id != IDB_TREE_FONT && id != IDB_TREE_COLORS &&
        id != IDB_TREE_SCHEMES && id != IDB_TREE_MISC)
        return QImage();
    // RGB32 has no alpha, so every pixel starts and stays opaque on the white fill.
    QImage image(16, 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    switch (id) {
    case IDB_TREE_EMULATION:
        // Reuses the 24-unit gear, scaled so its height fits the 15 pixels; the gear leaves one
        // pixel column free on the right.
        p.scale(15.0 / 24.0, 15.0 / 24.0);
        draw_glyph(p, ID_CONFIGURE);
        break;
    case IDB_TREE_T27:
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(QColor(0x12, 0x6E, 0x52));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 10), 1.5, 1.5);
        p.setPen(QPen(QColor(0x8C, 0xF5, 0xB5), 1.0));
        p.drawLine(QPointF(4, 5), QPointF(11, 5));
        p.drawLine(QPointF(4, 8), QPointF(8, 8));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x8A, 0x94, 0xA6));
        p.drawRect(QRectF(5, 12, 6, 2.5));
        break;
    case IDB_TREE_FONT: label_text(p, QRectF(0, 0, 16, 15), QStringLiteral("A"), 14, kInk); break;
    case IDB_TREE_COLORS: {
        const QColor dots[] = {QColor(0xD0, 0x20, 0x20), QColor(0x20, 0xA0, 0x30), QColor(0x20, 0x50, 0xD0),
                               QColor(0xE0, 0xC0, 0x10)};
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(QColor(0xE8, 0xD8, 0xB8));
        p.drawEllipse(QRectF(0.5, 1.5, 15, 12));
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 4; ++i) {
            p.setBrush(dots[i]);
            // i % 2 picks column x 4 or 10, and i / 2 picks row y 5 or 10: a 2-by-2 grid of paint
            // dots on the palette.
            p.drawEllipse(QPointF(4 + (i % 2) * 6, 5 + (i / 2) * 5), 1.8, 1.8);
        }
        break;
    }
    case IDB_TREE_SCHEMES: {
        const QColor bands[] = {QColor(0x00, 0x00, 0x00), QColor(0x00, 0xFF, 0xFF), QColor(0x80, 0x80, 0x80)};
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i) {
            p.setBrush(bands[i]);
            // Bands 4 units wide at a 5-unit pitch start at x 1, 6 and 11, so the last ends at 15,
            // inside the 16-pixel width.
            p.drawRect(QRectF(1 + i * 5, 2, 4, 11));
        }
        break;
    }
    default:
        p.setPen(QPen(kInk, 1.0));
        for (int i = 0; i < 3; ++i) {
            p.setBrush(QColor(0x5A, 0x6B, 0x82));
            p.drawRect(QRectF(1.5, 2.5 + i * 4, 2, 2));
            p.drawLine(QPointF(6, 3.5 + i * 4), QPointF(14, 3.5 + i * 4));
        }
        break;
    }
    return image;
}
} // namespace

// Tries the web link strip first, then the tree images, then the toolbar table; an id found
// nowhere gives a null image.
QImage LoadBitmapResource(UINT id) {
    if (id == IDB_WEBLINK_IMAGES) return draw_weblink_images();
    QImage tree = draw_tree_bitmap(id);
    if (!tree.isNull()) return tree;
    const BitmapEntry* entry = nullptr;
    for (const BitmapEntry& e : kBitmaps)
        if (e.id == id) entry = &e;
    if (!entry) return QImage();
    // Zero entries in a toolbar are separators and get no image, so strip slot i belongs to the
    // i-th nonzero command. The file/host toolbar has 11 entries, 4 of them zero, giving 7 images:
    // 168 by 24 pixels when large and 112 by 16 when small.
    std::vector<UINT> commands;
    for (UINT command : LoadToolbarResource(entry->toolbar))
        if (command != 0) commands.push_back(command);
    QImage strip(entry->size * static_cast<int>(commands.size()), entry->size, QImage::Format_ARGB32);
    strip.fill(kMaskColor);
    for (size_t i = 0; i < commands.size(); ++i) {
        QImage glyph = DrawCommandImage(commands[i], entry->size, entry->look);
        int left = static_cast<int>(i) * entry->size;
        for (int y = 0; y < entry->size; ++y)
            for (int x = 0; x < entry->size; ++x) {
                QRgb c = glyph.pixel(x, y);
                // Only pixels the glyph leaves untouched show the mask colour; edges keep their own alpha.
                if (qAlpha(c)) strip.setPixel(left + x, y, c);
            }
    }
    return strip;
}

// Draws the 400-by-240 About and splash picture. The image is not cleared first because the
// gradient fill below covers every pixel. The gradient runs diagonally from dark blue at the top
// left to lighter blue at the bottom right.
QImage LoadPicture() {
    const int w = 400, h = 240;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, w, h);
    sky.setColorAt(0, QColor(0x0D, 0x2B, 0x52));
    sky.setColorAt(1, QColor(0x1D, 0x5F, 0xA6));
    p.fillRect(image.rect(), sky);

    // A terminal on the right with a host screen of green lines.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(QRectF(236, 46, 140, 104), 8, 8);
    p.setBrush(QColor(0x06, 0x24, 0x1A));
    p.drawRect(QRectF(246, 56, 120, 84));
    p.setBrush(QColor(0x8A, 0x94, 0xA6));
    p.drawRect(QRectF(290, 150, 32, 10));
    p.drawRoundedRect(QRectF(270, 160, 72, 8), 3, 3);
    p.setPen(QPen(QColor(0x7C, 0xFC, 0x9A), 3));
    const int lengths[] = {80, 104, 56, 92, 70, 30};
    for (int i = 0; i < 6; ++i)
        p.drawLine(QPointF(254, 66 + i * 12), QPointF(254 + lengths[i], 66 + i * 12));
    p.fillRect(QRectF(288, 123, 9, 9), QColor(0x7C, 0xFC, 0x9A));

    QFont big(QStringLiteral("DejaVu Sans"));
    big.setBold(true);
    big.setPixelSize(72);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRectF(24, 40, 210, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tov"));
    QFont mid(QStringLiteral("DejaVu Sans"));
    mid.setPixelSize(20);
    p.setFont(mid);
    p.drawText(QRectF(26, 128, 210, 30), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Terminal Emulator"));
    p.setPen(QPen(QColor(0xF2, 0xA9, 0x00), 3));
    p.drawLine(QPointF(28, 166), QPointF(206, 166));
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(12);
    p.setFont(small);
    p.setPen(QColor(0xD5, 0xE3, 0xF5));
    p.drawText(QRectF(26, 176, 360, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Unisys T27  \u00b7  IBM 3270  \u00b7  IBM 5250"));
    return image;
}

// IDR_SESSIONTYPE gets a blue screen with light blue text; any other id gets the dark green screen
// with green text. Five sizes go into the icon so a size that fits can be chosen for each place it
// is shown.
QIcon LoadIconResource(UINT id) {
    QIcon icon;
    QColor screen = id == IDR_SESSIONTYPE ? QColor(0x0D, 0x2B, 0x52) : QColor(0x06, 0x24, 0x1A);
    QColor text = id == IDR_SESSIONTYPE ? QColor(0x8F, 0xD3, 0xFF) : QColor(0x7C, 0xFC, 0x9A);
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        draw_screen_icon(p, size, screen, text);
        // Ends painting before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
