/*
 * Checks SetFontsFromLogfont, which turns one requested LOGFONT into a screen font and a Courier
 * special font and writes both LOGFONTs, both CFont objects and a differs flag. FontSet keeps
 * these outputs between calls, so a second Build can be compared with what the first one left.
 */
#include "screen_fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct FontSet {
    LOGFONT screen{};
    std::unique_ptr<CFont> screenFont;
    LOGFONT special{};
    std::unique_ptr<CFont> specialFont;
    int differs = -1;

    void Build(const LOGFONT& requested) {
        SetFontsFromLogfont(requested, &screen, &screenFont, &special, &specialFont, &differs);
    }
};

// Charset 1 is asked for so that a rewrite shows: the special font and a proportional screen font
// are expected back with charset 0, while a fixed face keeps the 1.
LOGFONT request(const char* face, int height, BYTE pitch) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfPitchAndFamily = pitch;
    lf.lfCharSet = 1;
    SetFaceName(&lf, face);
    return lf;
}

TEST(ScreenFonts, FixedFaceIsKeptAsRequested) {
    // Even a face that is not installed is kept: the LOGFONT must equal the request field by
    // field, lfWidth 0 and charset 1 included, and the font must still be created.
    for (const char* face : {"Courier", "DejaVu Sans Mono", "Not Installed Mono"}) {
        FontSet fonts;
        LOGFONT requested = request(face, 16, FIXED_PITCH);
        fonts.Build(requested);
        ASSERT_TRUE(fonts.screenFont && fonts.screenFont->IsCreated()) << face;
        EXPECT_TRUE(fonts.screen == requested) << face << ": width " << fonts.screen.lfWidth;
    }
}

TEST(ScreenFonts, SpecialFontHasTheScreenCell) {
    for (const char* face : {"DejaVu Sans Mono", "Liberation Mono", "Courier"}) {
        FontSet fonts;
        fonts.Build(request(face, 20, FIXED_PITCH));
        TEXTMETRIC tm = GetTextMetrics(*fonts.screenFont);
        EXPECT_STREQ(fonts.special.lfFaceName, "Courier");
        EXPECT_EQ(fonts.special.lfCharSet, 0);
        EXPECT_EQ(fonts.special.lfHeight, tm.tmHeight) << face;
        EXPECT_EQ(fonts.special.lfWidth, tm.tmAveCharWidth) << face;
        // differs is 0 exactly when the requested face is Courier, the special font's own face.
        EXPECT_EQ(fonts.differs == 0, std::strcmp(face, "Courier") == 0) << face;
        TEXTMETRIC special = GetTextMetrics(*fonts.specialFont);
        EXPECT_LE(special.tmHeight, tm.tmHeight);
    }
}

TEST(ScreenFonts, ProportionalFaceGetsTheWidthOfX) {
    if (!QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")))
        GTEST_SKIP() << "needs the DejaVu Sans face";
    FontSet fonts;
    LOGFONT requested = request("DejaVu Sans", 20, VARIABLE_PITCH);
    CFont probe;
    ASSERT_TRUE(probe.CreateFontIndirect(&requested));
    SIZE x = GetTextExtent(probe, "x");
    // If x were as wide as the average character, the average width would pass the check below as
    // well, so the face must first show a difference.
    ASSERT_NE(x.cx, GetTextMetrics(probe).tmAveCharWidth) << "the probe face must be proportional";
    fonts.Build(requested);
    EXPECT_EQ(fonts.screen.lfWidth, x.cx);
    EXPECT_EQ(fonts.screen.lfCharSet, 0);
    EXPECT_STREQ(fonts.screen.lfFaceName, "DejaVu Sans");
}

TEST(ScreenFonts, ARefusedScreenFontLeavesTheOutputs) {
    FontSet fonts;
    fonts.Build(request("Courier", 16, FIXED_PITCH));
    LOGFONT before = fonts.screen;
    LOGFONT specialBefore = fonts.special;
    CFont* special = fonts.specialFont.get();
    // A height of 5000000 makes the screen font fail: both LOGFONTs and the special CFont object
    // stay as the first call left them, and screenFont holds an object that is not created.
    fonts.Build(request("Courier", 5000000, FIXED_PITCH));
    EXPECT_TRUE(fonts.screen == before);
    EXPECT_TRUE(fonts.special == specialBefore);
    EXPECT_EQ(fonts.specialFont.get(), special);
    ASSERT_TRUE(fonts.screenFont);
    EXPECT_FALSE(fonts.screenFont->IsCreated()) << "the screen font object is left empty";
}

} // namespace
