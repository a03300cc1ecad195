/*
 * Tests conversions between Windows-style values and Qt: COLORREF to and from QColor, fonts built
 * from a LOGFONT, and window placement read from and applied to a QWidget. The font tests require
 * that the requested LOGFONT comes back unchanged even when the face is missing, and that
 * impossible sizes leave the font uncreated. The placement tests check the show state, the normal
 * rectangle, and that damaged rectangles still leave the window on the primary screen.
 */
#include "gui_convert.h"
#include "gui_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Colors, ColorRefRoundTripsThroughQColor) {
    for (COLORREF c : {COLORREF{0}, COLORREF{0xFFFFFF}, RGB(0x12, 0x34, 0x56), RGB(255, 0, 128)}) {
        QColor q = ColorFromRef(c);
        EXPECT_EQ(RefFromColor(q), c);
        // Red and blue are checked on their own because a conversion that swapped them both ways
        // would still round-trip.
        EXPECT_EQ(q.red(), GetRValue(c));
        EXPECT_EQ(q.blue(), GetBValue(c));
    }
}

// The LOGFONT starts zeroed, so every field not set here is 0; the pitch defaults to fixed.
LOGFONT make_font(const char* face, int height, BYTE pitch = FIXED_PITCH) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfPitchAndFamily = pitch;
    SetFaceName(&lf, face);
    return lf;
}

TEST(Fonts, AMissingFaceKeepsItsNameAndDrawsFixedPitch) {
    LOGFONT requested = make_font("No Such Face Anywhere", 18);
    requested.lfWeight = FW_BOLD;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&requested));
    LOGFONT back{};
    ASSERT_NE(font.GetLogFont(&back), 0);
    // GetLogFont gives back the request as made, not the face that was actually used.
    EXPECT_TRUE(back == requested);
    EXPECT_STREQ(back.lfFaceName, "No Such Face Anywhere");
    EXPECT_TRUE(QFontInfo(font.Font()).fixedPitch());
    EXPECT_TRUE(QFontInfo(font.Font()).bold());
}

TEST(Fonts, PositiveHeightIsTheCellHeight) {
    for (int height : {10, 16, 24, 40}) {
        LOGFONT requested = make_font("Courier", height);
        CFont font;
        ASSERT_TRUE(font.CreateFontIndirect(&requested));
        TEXTMETRIC tm = GetTextMetrics(font);
        // A positive height is the cell height, with up to 2 pixels of slack: 16 accepts a
        // tmHeight of 14 to 16.
        EXPECT_LE(tm.tmHeight, height);
        EXPECT_GE(tm.tmHeight, height - 2) << "cell height " << height;
    }
}

TEST(Fonts, ImpossibleSizesAreRefused) {
    CFont font;
    // One CFont is reused, so each failure must leave it uncreated and GetLogFont must return 0.
    for (int height : {1000000, -1000000}) {
        LOGFONT requested = make_font("Courier", height);
        EXPECT_FALSE(font.CreateFontIndirect(&requested));
        EXPECT_FALSE(font.IsCreated());
        LOGFONT back{};
        EXPECT_EQ(font.GetLogFont(&back), 0);
    }
    LOGFONT wide = make_font("Courier", 16);
    wide.lfWidth = -3;
    EXPECT_FALSE(font.CreateFontIndirect(&wide));
}

TEST(Placement, ReportsNormalMaximisedAndMinimisedStates) {
    QWidget window;
    window.setGeometry(40, 50, 300, 200);
    window.show();
    WINDOWPLACEMENT wp = GetWindowPlacement(&window);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_EQ(wp.flags, 0u);
    EXPECT_EQ(wp.rcNormalPosition.left, 40);
    // A RECT's right and bottom are edges, not sizes: 40 + 300 = 340 and 50 + 200 = 250.
    EXPECT_EQ(wp.rcNormalPosition.right, 340);
    EXPECT_EQ(wp.rcNormalPosition.bottom, 250);

    window.showMaximized();
    wp = GetWindowPlacement(&window);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 300);

    window.showMinimized();
    wp = GetWindowPlacement(&window);
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // Minimising from the maximised state records that a restore returns to maximised.
    EXPECT_EQ(wp.flags, WPF_RESTORETOMAXIMIZED);
}

TEST(Placement, AppliesTheRectangleThenTheShowCommand) {
    QWidget window;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWMAXIMIZED;
    wp.rcNormalPosition = RECT{20, 30, 420, 330};
    SetWindowPlacement(&window, wp);
    EXPECT_TRUE(window.isMaximized());
    // The width is right minus left: 420 - 20 = 400, and 330 - 30 = 300.
    EXPECT_EQ(window.normalGeometry(), QRect(20, 30, 400, 300));
}

TEST(Placement, DamagedRectanglesStayOnTheScreen) {
    QRect desktop = QGuiApplication::primaryScreen()->availableGeometry();
    // The rectangles are far too large, far off the screen, and inverted, with right before left.
    const RECT damaged[] = {{0, 0, 2000000000, 2000000000},
                            {-2000000000, -2000000000, -1999999000, -1999999000},
                            {500, 500, 100, 100}};
    for (const RECT& r : damaged) {
        QWidget window;
        window.resize(200, 100);
        WINDOWPLACEMENT wp{};
        wp.showCmd = SW_SHOWNORMAL;
        wp.rcNormalPosition = r;
        SetWindowPlacement(&window, wp);
        EXPECT_LE(window.width(), desktop.width());
        EXPECT_LE(window.height(), desktop.height());
        EXPECT_TRUE(desktop.intersects(window.geometry()));
    }
}

} // namespace
