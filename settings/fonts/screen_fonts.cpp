/*
 * Creates the screen font from the request and re-creates it with an explicit width when the
 * face's 'x' measures differently from its average character width. It then builds the Courier
 * special font to the screen font's final height and average width, and reports whether the two
 * faces came out different.
 */
#include "screen_fonts.h"

#include "gui_messagebox.h"

#include <cstring>

void SetFontsFromLogfont(const LOGFONT& requested, LOGFONT* screenLogFont, std::unique_ptr<CFont>* screenFont,
                         LOGFONT* specialLogFont, std::unique_ptr<CFont>* specialFont,
                         int* specialFaceDiffers, const QPaintDevice* device) {
    *screenFont = std::make_unique<CFont>();
    if (!(*screenFont)->CreateFontIndirect(&requested, device)) return;

    TEXTMETRIC tm = GetTextMetrics(**screenFont, device);
    SIZE x = GetTextExtent(**screenFont, "x", device);
    // Example: an average width of 7 with an 'x' 8 wide gives a new font asked for an 8-pixel
    // width with ANSI_CHARSET.
    if (x.cx != tm.tmAveCharWidth) {
        // A face whose cells differ in width: ask for the width of "x" so every cell is as wide.
        LOGFONT narrowed{};
        (*screenFont)->GetLogFont(&narrowed);
        *screenFont = std::make_unique<CFont>();
        narrowed.lfCharSet = ANSI_CHARSET;
        narrowed.lfWidth = x.cx;
        if (!(*screenFont)->CreateFontIndirect(&narrowed, device)) return;
    }
    (*screenFont)->GetLogFont(screenLogFont);

    LOGFONT special = *screenLogFont;
    SetFaceName(&special, "Courier");
    special.lfCharSet = ANSI_CHARSET;
    *specialFont = nullptr;
    // The metrics are read again, so the special font follows the screen font as finally created.
    tm = GetTextMetrics(**screenFont, device);
    special.lfHeight = tm.tmHeight;
    special.lfWidth = tm.tmAveCharWidth;

    *specialFont = std::make_unique<CFont>();
    if (!(*specialFont)->CreateFontIndirect(&special, device))
        MessageBox(nullptr, QStringLiteral("Cannot create special font."),
                   QStringLiteral("SetFontsFromLogfont"), MB_ICONSTOP);
    (*specialFont)->GetLogFont(specialLogFont);
    *specialFaceDiffers = std::strncmp(specialLogFont->lfFaceName, screenLogFont->lfFaceName, LF_FACESIZE);
}
