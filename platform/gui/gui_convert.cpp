/*
 * Converts between the Windows records and Qt values: colours, LOGFONT and QFont, RECT and QRect,
 * and WINDOWPLACEMENT and a widget's geometry and state. A face name is mapped to an installed
 * family, and an unknown one falls to a fixed-pitch family; the choice is cached per lower-case
 * name. A LOGFONT height is honoured as a character height when negative and as a cell height
 * otherwise. Placements read from the profile are fitted to the screens before they are applied.
 */
#include "gui_convert.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace {
// Cell height taken when lfHeight is 0.
constexpr int kDefaultCellHeight = 16;

// With a device, metrics follow its resolution; without one, they are the default metrics.
QFontMetrics metrics_for(const QFont& font, const QPaintDevice* device) {
    return device ? QFontMetrics(font, device) : QFontMetrics(font);
}

QString fallback_fixed_family() {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font may not be fixed pitch; then the first installed fixed-pitch family
    // is taken, and the name "monospace" when there is none.
    if (QFontInfo(fixed).fixedPitch()) return QFontInfo(fixed).family();
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
        if (QFontDatabase::isFixedPitch(family)) return family;
    return QStringLiteral("monospace");
}
} // namespace

QColor ColorFromRef(COLORREF color) {
    // COLORREF is 0x00BBGGRR: RGB(1, 2, 3) is 0x030201.
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF RefFromColor(const QColor& color) {
    // toRgb turns an HSV or CMYK colour into RGB first, so the channels read correctly.
    QColor rgb = color.toRgb();
    return RGB(static_cast<BYTE>(rgb.red()), static_cast<BYTE>(rgb.green()), static_cast<BYTE>(rgb.blue()));
}

QString DrawingFamilyFor(const char* faceName) {
    // The cache lasts for the process: a font installed later is not found for a face already
    // looked up.
    static QHash<QString, QString> cache;
    QString face = QString::fromLatin1(faceName ? faceName : "");
    auto found = cache.constFind(face.toLower());
    if (found != cache.constEnd()) return *found;

    QString family;
    if (!face.isEmpty() && QFontDatabase::families().contains(face, Qt::CaseInsensitive)) {
        family = face;
    } else if (!face.isEmpty()) {
        // For a face that is not installed, the face name is kept only if Qt's substitute for it
        // is fixed pitch; otherwise the fixed fallback is used, even when a proportional font was
        // asked for.
        QFont probe(face);
        probe.setStyleHint(QFont::TypeWriter);
        QFontInfo info(probe);
        family = info.fixedPitch() ? face : fallback_fixed_family();
    } else {
        family = fallback_fixed_family();
    }
    cache.insert(face.toLower(), family);
    return family;
}

QFont FontFromLogFont(const LOGFONT& lf, const QPaintDevice* device) {
    QFont font(DrawingFamilyFor(lf.lfFaceName));
    // The low two bits of lfPitchAndFamily hold the pitch.
    font.setStyleHint((lf.lfPitchAndFamily & 3) == FIXED_PITCH ? QFont::TypeWriter : QFont::AnyStyle);
    font.setFixedPitch((lf.lfPitchAndFamily & 3) == FIXED_PITCH);
    // A weight of 0 or less means the default weight; other values are clamped to 1..1000 and
    // passed as a Qt weight.
    int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setKerning(false);

    int pixelSize = 0;
    if (lf.lfHeight < 0) {
        // A negative height is the character height in pixels: -12 gives 12 px.
        pixelSize = -lf.lfHeight;
    } else {
        // A cell height: the largest pixel size whose ascent plus descent fits it.
        int cell = lf.lfHeight > 0 ? lf.lfHeight : kDefaultCellHeight;
        font.setPixelSize(cell);
        int height = metrics_for(font, device).height();
        // The first guess scales by how far the metrics overshoot, then steps of at most 8 fix it.
        // Example: cell 16 with a height of 19 at 16 px gives 16*16/19 = 13. Growing stops once 14
        // px would exceed 16, and shrinking runs while 13 px still exceeds it.
        pixelSize = height > 0 ? std::max(1, cell * cell / height) : cell;
        for (int i = 0; i < 8; ++i) {
            font.setPixelSize(pixelSize + 1);
            if (metrics_for(font, device).height() > cell) break;
            ++pixelSize;
        }
        for (int i = 0; i < 8 && pixelSize > 1; ++i) {
            font.setPixelSize(pixelSize);
            if (metrics_for(font, device).height() <= cell) break;
            --pixelSize;
        }
    }
    font.setPixelSize(std::max(1, pixelSize));

    if (lf.lfWidth > 0) {
        QFontMetrics fm = metrics_for(font, device);
        int natural = fm.horizontalAdvance(QLatin1Char('x'));
        // Stretch is the wanted width as a percentage of the natural 'x' advance, rounded: lfWidth
        // 7 against a natural 8 gives (700 + 4) / 8 = 88.
        if (natural > 0) font.setStretch(std::clamp((lf.lfWidth * 100 + natural / 2) / natural, 1, 4000));
    }
    return font;
}

LOGFONT LogFontFromFont(const QFont& font, const QPaintDevice* device) {
    LOGFONT lf{};
    QFontMetrics fm = metrics_for(font, device);
    // A positive cell height is written, so reading the record back takes the cell-height path;
    // lfWidth stays 0, the natural width.
    lf.lfHeight = fm.height();
    lf.lfWeight = font.weight() == QFont::Normal ? FW_NORMAL : static_cast<int32_t>(font.weight());
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfPitchAndFamily = QFontInfo(font).fixedPitch() ? FIXED_PITCH : VARIABLE_PITCH;
    SetFaceName(&lf, font.family().toLatin1().constData());
    return lf;
}

QRect RectToQRect(const RECT& rect) {
    // RECT right and bottom are exclusive and QRect's corner points are inclusive: {0, 0, 100, 50}
    // becomes 0,0 to 99,49, a 100 by 50 rectangle.
    return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
}

RECT QRectToRect(const QRect& rect) {
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

WINDOWPLACEMENT GetWindowPlacement(const QWidget* window) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    // The minimised and maximised positions are not tracked; -1, -1 stands for none.
    wp.ptMinPosition = POINT{-1, -1};
    wp.ptMaxPosition = POINT{-1, -1};
    Qt::WindowStates state = window->windowState();
    if (state & Qt::WindowMinimized) {
        wp.showCmd = SW_SHOWMINIMIZED;
        // A window minimised from the maximised state restores to maximised.
        if (state & Qt::WindowMaximized) wp.flags = WPF_RESTORETOMAXIMIZED;
    } else if (state & Qt::WindowMaximized) {
        wp.showCmd = SW_SHOWMAXIMIZED;
    } else {
        wp.showCmd = SW_SHOWNORMAL;
    }
    QRect normal = window->normalGeometry();
    // normalGeometry is used only while minimised or maximised and only when valid; otherwise the
    // current geometry is the normal one.
    if (!normal.isValid() || (state & (Qt::WindowMinimized | Qt::WindowMaximized)) == 0)
        normal = window->geometry();
    wp.rcNormalPosition = QRectToRect(normal);
    return wp;
}

void SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& placement) {
    const RECT& r = placement.rcNormalPosition;
    // The numbers come from the profile: a rectangle that is empty, inverted or larger than every screen is
    // fitted to the screens, so a damaged value can neither hide the window nor make it enormous.
    QRect desktop;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        desktop = desktop.united(screen->availableGeometry());
    if (desktop.isEmpty()) desktop = QRect(0, 0, 1024, 768);
    // The sums are taken in 64 bits, so extreme int32 coordinates cannot overflow the difference.
    long long width = static_cast<long long>(r.right) - r.left;
    long long height = static_cast<long long>(r.bottom) - r.top;
    // An empty or inverted rectangle leaves the geometry as it is, but showCmd is still applied.
    if (width > 0 && height > 0) {
        int w = static_cast<int>(std::min<long long>(width, desktop.width()));
        int h = static_cast<int>(std::min<long long>(height, desktop.height()));
        QRect rect(r.left, r.top, w, h);
        // The size is capped at the desktop's, and the position moves to the desktop's top-left
        // only when the rectangle lies wholly outside it.
        if (!desktop.intersects(rect)) rect.moveTopLeft(desktop.topLeft());
        window->setGeometry(rect);
    }
    ShowWindow(window, static_cast<int>(placement.showCmd));
}

void ShowWindow(QWidget* window, int showCmd) {
    switch (showCmd) {
    case SW_HIDE: window->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE: window->showMinimized(); break;
    case SW_SHOWMAXIMIZED: window->showMaximized(); break;
    case SW_RESTORE:
        if (window->windowState() & Qt::WindowMinimized) {
            // Clearing only the minimised flag keeps a maximised flag, so the window comes back
            // maximised if it was.
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            window->show();
        } else {
            window->showNormal();
        }
        break;
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: window->showNormal(); break;
    // Other show commands only make the window visible, without changing its state.
    default: window->show(); break;
    }
}
